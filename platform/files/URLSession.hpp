#pragma once

#include "platform/files/URLCache.hpp"
#include "platform/files/URLError.hpp"
#include "platform/runtime/Clock.hpp"

namespace platform::files {

// Fetches web addresses over HTTP or HTTPS (no other scheme, redirects followed within those)
// and keeps their responses in its cache as HTTP's caching rules allow (HTTPFreshness): a
// kept response answers while it is fresh; a stale one that names a validator is revalidated
// (a "304 Not Modified" answers from the cache and refreshes what it keeps); otherwise the
// address is fetched again. Ages are measured on `clock`'s wall time, which stands for the
// real world's (servers date their answers by it, and responses kept on disk outlive the run):
// give it the real clock, and a test a clock of its own. Blocks its thread: call it off the
// main thread. Safe from any thread.
class URLSession {
public:
    URLSession(URLCache* cache, const runtime::Clock& clock) : cache_(cache), clock_(clock) {}

    URLCache* cache() const { return cache_; }
    // The response with its data; any HTTP status is a response. `timeoutSeconds` is the
    // longest wait for the next byte, connecting included, not a limit on the whole transfer;
    // zero or less, or not a number, has run out already (only a fresh kept response answers),
    // and an infinite one never runs out. Throws URLError.
    CachedURLResponse data(const std::string& url, double timeoutSeconds) const;

private:
    CachedURLResponse fetch(const std::string& url, const std::vector<std::string>& headerLines,
                            double timeoutSeconds) const;

    URLCache* cache_;
    const runtime::Clock& clock_;
};

} // namespace platform::files
