#pragma once

#include "platform/files/URLResponse.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::files {

// HTTP caching as a private cache applies it to GET responses: whether one may be kept,
// whether a kept one may answer now without asking the server, how to ask the server whether
// it changed, and what its "not modified" answer changes. Times are nanoseconds since 1970 on
// the real world's wall clock, the one servers date their answers by (no clock is read here:
// the caller says when "now" is); a date beyond what they hold (after 2262) is far in the
// future.

// A complete (2xx) response that does not forbid keeping it (Cache-Control: no-store).
bool mayStore(const URLResponse& response);

// Its current age is below its freshness lifetime: Cache-Control's max-age, else Expires
// minus Date. No part of the age counts below zero, so a Date in the future, or a wall clock
// that stepped back since the request or the response, makes the response no younger. A
// response with neither, with an invalid one, with no-cache, or of unknown age is never fresh:
// no lifetime is guessed.
bool isFresh(const CachedURLResponse& cached, std::int64_t now);

// If-None-Match from its ETag and If-Modified-Since from its Last-Modified, as request header
// lines; empty when it has neither and so cannot be revalidated.
std::vector<std::string> revalidationHeaders(const URLResponse& response);

// Takes a "304 Not Modified" answer into the kept response: its header fields replace the
// kept ones (except those about the body's length and framing), and its times become the
// response's, so its age starts again.
void refresh(CachedURLResponse& cached, const CachedURLResponse& notModified);

} // namespace platform::files
