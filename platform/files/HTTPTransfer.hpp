#pragma once

#include "platform/files/URLResponse.hpp"

#include <string>
#include <vector>

namespace platform::files {

// One GET over HTTP or HTTPS (no other scheme; at most ten redirects, within those two) with
// the given extra request header lines. Returns the final response's status, fields and body
// (its times are the caller's to set); any HTTP status is a response. Throws URLError when no
// complete response came, and when `idleSeconds` (at least a millisecond) pass without a byte
// arriving, connecting included: a long transfer that keeps flowing is never cut off. A limit
// of zero or less, or one that is not a number, has run out before the transfer begins: it
// fails without connecting. An infinite one never runs out. Blocks its thread.
CachedURLResponse httpGet(const std::string& url, const std::vector<std::string>& headerLines,
                          double idleSeconds);

} // namespace platform::files
