#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::files {

// One HTTP response as the session reports it and the cache keeps it.
struct URLResponse {
    std::string url; // where the data came from, after redirects
    long statusCode = 0;
    std::string contentType;
    // The header fields of the final response, names in lowercase; a field that came more than
    // once holds its values joined by ", ".
    std::map<std::string, std::string> headers;

    // The field's value (name in lowercase), or nothing when the response lacks it.
    std::optional<std::string> header(const std::string& name) const {
        const auto found = headers.find(name);
        return found != headers.end() ? std::optional(found->second) : std::nullopt;
    }
};

// A response with its body, and when it was asked for and when it arrived, in wall-clock
// nanoseconds since 1970: its age follows from them. 0 means unknown, and a response of
// unknown age is never fresh.
struct CachedURLResponse {
    URLResponse response;
    std::vector<std::uint8_t> data;
    std::int64_t requestTime = 0;
    std::int64_t responseTime = 0;
};

} // namespace platform::files
