#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::files {

struct URLResponse {
    std::string url; // where the data came from, after redirects
    long statusCode = 0;
    std::string contentType;
};

struct CachedURLResponse {
    URLResponse response;
    std::vector<std::uint8_t> data;
};

// Responses kept on disk by request address, one pair of files per address (a header and the
// body, each replaced atomically), so a later run finds them too. Safe from any thread.
class URLCache {
public:
    URLCache(std::uint64_t memoryCapacity, std::uint64_t diskCapacity, std::string folder);

    std::optional<CachedURLResponse> cachedResponse(const std::string& url) const;
    // Keeps it unless it is larger than a twentieth of the disk capacity.
    void storeCachedResponse(const std::string& url, const CachedURLResponse& cached);

    const std::string& folder() const { return folder_; }
    std::uint64_t memoryCapacity() const { return memoryCapacity_; }
    std::uint64_t diskCapacity() const { return diskCapacity_; }

private:
    std::string entryPath(const std::string& url) const;

    std::uint64_t memoryCapacity_;
    std::uint64_t diskCapacity_;
    std::string folder_;
    mutable std::mutex mutex_;
};

} // namespace platform::files
