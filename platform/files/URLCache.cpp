/*
 * Caches responses by address at two levels: a map in memory and entry files in a private folder,
 * each level with a RecencyList weighing its entries. One mutex guards both; the public methods
 * take it and the private helpers expect it held. When the folder is unusable, disk_ stays empty
 * and only memory is used, so each method checks disk_ before touching files. At construction the
 * disk order is rebuilt from the last-use stamps stored in the entry files.
 */
#include "platform/files/URLCache.hpp"

#include "platform/files/CachedResponseFile.hpp"
#include "platform/log/SystemLog.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

namespace platform::files {
namespace {

// FNV-1a: names the entry files; the header holds the full address, so two addresses with
// the same name never answer for each other.
std::string entryName(const std::string& url) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : url) {
        hash = (hash ^ c) * 0x100000001b3ULL;
    }
    char name[17];
    // Zero-padded to 16 lowercase hex digits, so every name has the same length.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

// Counts the bytes of the address, body, final address, content type and header fields; container
// overhead is not counted.
std::uint64_t memoryCost(const std::string& url, const CachedURLResponse& cached) {
    std::uint64_t cost = url.size() + cached.data.size() + cached.response.url.size() +
                         cached.response.contentType.size();
    for (const auto& [name, value] : cached.response.headers) {
        cost += name.size() + value.size();
    }
    return cost;
}

// Wall-clock nanoseconds, the scale of the last-use stamps kept in entry files.
std::int64_t wallNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

URLCache::URLCache(std::uint64_t memoryCapacity, std::uint64_t diskCapacity, std::string folder)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity), folder_(std::move(folder)) {
    // Entries another user could plant or replace must never answer.
    std::error_code ignored; // a parent that cannot be made fails the folder's own making
    std::filesystem::create_directories(std::filesystem::path(folder_).parent_path(), ignored);
    std::string problem;
    // On failure disk_ stays empty and problem says why.
    disk_ = runtime::PrivateFolder::make(folder_, &problem);
    if (!disk_) {
        log::OSLog("com.noctavo.platform", "cache")
            .write(log::LogType::Error, "The response cache keeps nothing on disk: " + problem);
        return;
    }
    readFolder();
}

CachedResponseFile URLCache::entry(const std::string& name) const {
    // Valid only while disk_ is set.
    return CachedResponseFile(disk_->descriptor(), name);
}

void URLCache::readFolder() {
    disk_->clearAbandoned(); // what writes cut short by a crash left
    std::set<std::string> names;
    for (const auto& name : disk_->names()) {
        const std::filesystem::path path(name);
        // The ".json" and ".body" files of one entry share a stem, so "x.json" and "x.body" list
        // "x" once.
        if (path.extension() == ".json" || path.extension() == ".body") {
            names.insert(path.stem().string());
        }
    }
    // Oldest use first, so the most recently used is put last and ends up first in the list.
    std::vector<std::pair<std::int64_t, std::string>> byUse;
    for (const auto& name : names) {
        byUse.emplace_back(entry(name).lastUse(), name);
    }
    // Pairs sort by stamp first, then by name.
    std::sort(byUse.begin(), byUse.end());
    std::lock_guard lock(mutex_);
    for (const auto& [lastUse, name] : byUse) {
        diskOrder_.put(name, entry(name).size());
        // New stamps must follow every stamp found on disk.
        lastUse_ = std::max(lastUse_, lastUse);
    }
    // The folder may already exceed the capacity, for instance when it was made smaller.
    trimDisk();
}

std::optional<CachedURLResponse> URLCache::cachedResponse(const std::string& url) {
    std::lock_guard lock(mutex_);
    const auto name = entryName(url);
    if (const auto kept = memory_.find(url); kept != memory_.end()) {
        memoryOrder_.touch(url);
        // A memory hit also stamps the disk entry, so the disk order follows actual use.
        if (diskOrder_.contains(name)) {
            noteUseOnDisk(name, false);
        }
        return kept->second;
    }
    if (!disk_) {
        return std::nullopt;
    }
    const auto file = entry(name);
    auto cached = file.read(url);
    if (!cached) {
        // A zero size is taken to mean the files are gone.
        if (diskOrder_.contains(name) && file.size() == 0) {
            diskOrder_.erase(name); // removed behind the cache's back
        }
        return std::nullopt;
    }
    noteUseOnDisk(name, false);
    // A disk hit is also kept in memory for the next lookup.
    keepInMemory(url, *cached);
    return cached;
}

void URLCache::storeCachedResponse(const std::string& url, const CachedURLResponse& cached) {
    std::lock_guard lock(mutex_);
    keepInMemory(url, cached);
    if (!disk_) {
        return;
    }
    const auto name = entryName(url);
    const auto file = entry(name);
    // A body over a twentieth of the disk capacity is not written: at 100 MB, anything over 5 MB.
    if (cached.data.size() > diskCapacity_ / 20 || !file.write(url, cached)) {
        // What is on disk for the address now is older than this response: it must not answer.
        file.remove();
        diskOrder_.erase(name);
        return;
    }
    // Passing true re-measures the entry, whose size the write changed.
    noteUseOnDisk(name, true);
    trimDisk();
}

void URLCache::refreshCachedResponse(const std::string& url, const CachedURLResponse& refreshed) {
    std::lock_guard lock(mutex_);
    // A refresh updates a copy already in memory but never adds one.
    if (memory_.count(url) != 0) {
        keepInMemory(url, refreshed);
    }
    if (!disk_) {
        return;
    }
    const auto name = entryName(url);
    const auto file = entry(name);
    // Only an entry for this same address is refreshed, and only its header is rewritten; the body
    // is left as it was.
    if (file.holds(url) && file.writeHeader(url, refreshed)) {
        noteUseOnDisk(name, true);
        trimDisk();
    }
}

void URLCache::removeCachedResponse(const std::string& url) {
    std::lock_guard lock(mutex_);
    memory_.erase(url);
    memoryOrder_.erase(url);
    if (!disk_) {
        return;
    }
    const auto name = entryName(url);
    entry(name).remove();
    diskOrder_.erase(name);
}

std::uint64_t URLCache::currentMemoryUsage() const {
    std::lock_guard lock(mutex_);
    return memoryOrder_.total();
}

std::uint64_t URLCache::currentDiskUsage() const {
    std::lock_guard lock(mutex_);
    return diskOrder_.total();
}

void URLCache::keepInMemory(const std::string& url, const CachedURLResponse& cached) {
    const auto cost = memoryCost(url, cached);
    // Entries over a twentieth of the capacity are not kept, and any older copy is dropped with
    // them: at 20 MB, anything over 1 MB.
    if (cost > memoryCapacity_ / 20) {
        memory_.erase(url);
        memoryOrder_.erase(url);
        return;
    }
    memory_.insert_or_assign(url, cached);
    memoryOrder_.put(url, cost);
    // Evicted addresses leave the map as well as the order.
    for (const auto& dropped : memoryOrder_.trimTo(memoryCapacity_)) {
        memory_.erase(dropped);
    }
}

void URLCache::noteUseOnDisk(const std::string& name, bool written) {
    const auto file = entry(name);
    // Strictly increasing, so two uses within the clock's resolution keep their order.
    lastUse_ = std::max(wallNanos(), lastUse_ + 1);
    file.markUsed(lastUse_);
    // A plain use keeps the recorded cost; a write, or an entry not yet listed, takes the file's
    // current size.
    if (written || !diskOrder_.touch(name)) {
        diskOrder_.put(name, file.size());
    }
}

void URLCache::trimDisk() {
    for (const auto& dropped : diskOrder_.trimTo(diskCapacity_)) {
        // Evicted entries lose their files as well as their place in the order.
        entry(dropped).remove();
    }
}

} // namespace platform::files
