#pragma once

#include "platform/files/RecencyList.hpp"
#include "platform/files/URLResponse.hpp"
#include "platform/runtime/PrivateFolder.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform::files {

class CachedResponseFile;

// Responses kept by request address, in memory and on disk (one pair of files per address,
// see CachedResponseFile), so a later run finds them too. Each layer stays within its
// capacity by dropping its least recently used responses, and keeps no response larger than a
// twentieth of its capacity. Whether a kept response may still answer is the caller's
// question (HTTPFreshness). The order of use on disk follows the real wall clock, as the file
// system's modification times do, whatever clock the caller measures ages on. Safe from any
// thread.
class URLCache {
public:
    // Makes the folder (private to the user, its parents as well) when it is missing, and reads
    // which entries it holds, their sizes and their order of use, trimming it to the disk
    // capacity. The folder is checked and held open here, and its entries are reached only
    // through it: a folder put in its place later is never read or written. A folder that is
    // not this user's alone (see runtime::PrivateFolder) is neither read nor written: the cache
    // keeps responses in memory only, and logs why.
    URLCache(std::uint64_t memoryCapacity, std::uint64_t diskCapacity, std::string folder);

    // The response kept for the address, from memory, else from disk; a use of it.
    std::optional<CachedURLResponse> cachedResponse(const std::string& url);
    // Keeps the response for the address in place of any kept before.
    void storeCachedResponse(const std::string& url, const CachedURLResponse& cached);
    // Replaces the kept response's header fields and times with those of `refreshed`, whose
    // data is the kept data (the server said it had not changed); the body on disk stays.
    // Nothing happens when no response is kept for the address.
    void refreshCachedResponse(const std::string& url, const CachedURLResponse& refreshed);
    void removeCachedResponse(const std::string& url);

    const std::string& folder() const { return folder_; }
    std::uint64_t memoryCapacity() const { return memoryCapacity_; }
    std::uint64_t diskCapacity() const { return diskCapacity_; }
    // Bytes the kept responses take in memory (their data, address and fields) and on disk.
    std::uint64_t currentMemoryUsage() const;
    std::uint64_t currentDiskUsage() const;

private:
    CachedResponseFile entry(const std::string& name) const;
    void readFolder();
    // The rest need mutex_ held.
    void keepInMemory(const std::string& url, const CachedURLResponse& cached);
    // Records the use on disk; `written`: the entry's files were just replaced.
    void noteUseOnDisk(const std::string& name, bool written);
    void trimDisk();

    std::uint64_t memoryCapacity_;
    std::uint64_t diskCapacity_;
    std::string folder_;
    std::optional<runtime::PrivateFolder> disk_; // absent: the folder is not this user's alone
    mutable std::mutex mutex_;
    std::unordered_map<std::string, CachedURLResponse> memory_;
    RecencyList<std::string> memoryOrder_; // by address
    RecencyList<std::string> diskOrder_;   // by entry name
    std::int64_t lastUse_ = 0;             // the latest use recorded on disk
};

} // namespace platform::files
