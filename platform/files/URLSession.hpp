#pragma once

#include "platform/files/URLCache.hpp"

#include <stdexcept>

namespace platform::files {

// A transfer that failed before a response came (no connection, a time-out, a refused
// address). `code` is the transfer library's error number.
class URLError : public std::runtime_error {
public:
    URLError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Fetches web addresses over HTTP or HTTPS (no other scheme, redirects followed within
// those), answering from its cache when the cache holds the address. Blocks its thread: call
// it off the main thread. Safe from any thread.
class URLSession {
public:
    explicit URLSession(URLCache* cache) : cache_(cache) {}

    URLCache* cache() const { return cache_; }
    // The response with its data; any HTTP status is a response. Throws URLError.
    CachedURLResponse data(const std::string& url, double timeoutSeconds) const;

private:
    URLCache* cache_;
};

} // namespace platform::files
