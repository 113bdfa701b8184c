#include "platform/files/URLCache.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace platform::files {
namespace {

// FNV-1a: names the entry files; the header holds the full address, so two addresses with
// the same name never answer for each other.
std::uint64_t nameHash(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ULL;
    }
    return hash;
}

bool writeReplacing(const std::string& path, const char* bytes, size_t size) {
    const auto temporary = path + ".partial";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes, static_cast<std::streamsize>(size));
        if (!file.flush()) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

URLCache::URLCache(std::uint64_t memoryCapacity, std::uint64_t diskCapacity, std::string folder)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity), folder_(std::move(folder)) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
}

std::string URLCache::entryPath(const std::string& url) const {
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(nameHash(url)));
    return folder_ + "/" + name;
}

std::optional<CachedURLResponse> URLCache::cachedResponse(const std::string& url) const {
    std::lock_guard lock(mutex_);
    const auto path = entryPath(url);
    std::ifstream headerFile(path + ".json");
    const auto header = nlohmann::json::parse(headerFile, nullptr, false);
    if (!header.is_object() || header.value("request", "") != url) {
        return std::nullopt;
    }
    std::ifstream body(path + ".body", std::ios::binary);
    if (!body) {
        return std::nullopt;
    }
    CachedURLResponse cached;
    cached.data.assign(std::istreambuf_iterator<char>(body), std::istreambuf_iterator<char>());
    cached.response.url = header.value("url", url);
    cached.response.statusCode = header.value("status", 0L);
    cached.response.contentType = header.value("contentType", "");
    return cached;
}

void URLCache::storeCachedResponse(const std::string& url, const CachedURLResponse& cached) {
    if (cached.data.size() > diskCapacity_ / 20) {
        return;
    }
    std::lock_guard lock(mutex_);
    const auto path = entryPath(url);
    const auto header = nlohmann::json{{"request", url},
                                       {"url", cached.response.url},
                                       {"status", cached.response.statusCode},
                                       {"contentType", cached.response.contentType}}
                            .dump();
    // The body first: a header is only ever seen beside its complete body.
    if (writeReplacing(path + ".body", reinterpret_cast<const char*>(cached.data.data()),
                       cached.data.size())) {
        writeReplacing(path + ".json", header.data(), header.size());
    }
}

} // namespace platform::files
