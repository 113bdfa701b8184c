/*
 * Answers a request from the cache while the kept response is fresh, revalidates a stale one with
 * conditional header lines, and otherwise fetches again; what the server then answers refreshes,
 * replaces or drops the kept entry. fetch stamps each transfer with its times on the session's
 * clock.
 */
#include "platform/files/URLSession.hpp"

#include "platform/files/HTTPFreshness.hpp"
#include "platform/files/HTTPTransfer.hpp"

namespace platform::files {

CachedURLResponse URLSession::data(const std::string& url, double timeoutSeconds) const {
    auto kept = cache_ != nullptr ? cache_->cachedResponse(url) : std::nullopt;
    if (kept && isFresh(*kept, clock_.wallNanos())) {
        return *kept;
    }
    const auto conditions = kept ? revalidationHeaders(kept->response) : std::vector<std::string>{};
    auto fetched = fetch(url, conditions, timeoutSeconds);
    // A 304 counts only when validators were sent; otherwise it is kept or dropped like any other
    // response.
    if (kept && !conditions.empty() && fetched.response.statusCode == 304) {
        refresh(*kept, fetched);
        cache_->refreshCachedResponse(url, *kept);
        return *kept;
    }
    if (cache_ != nullptr && mayStore(fetched.response)) {
        cache_->storeCachedResponse(url, fetched);
    } else if (kept) {
        cache_->removeCachedResponse(url); // outdated by what the server answered now
    }
    return fetched;
}

CachedURLResponse URLSession::fetch(const std::string& url,
                                    const std::vector<std::string>& headerLines,
                                    double timeoutSeconds) const {
    // Read before the transfer starts, so an age counted from requestTime includes the time in
    // transit.
    const auto requestTime = clock_.wallNanos();
    auto fetched = httpGet(url, headerLines, timeoutSeconds);
    fetched.requestTime = requestTime;
    fetched.responseTime = clock_.wallNanos();
    return fetched;
}

} // namespace platform::files
