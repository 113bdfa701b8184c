#include "platform/files/HTTPFreshness.hpp"

#include <algorithm>
#include <curl/curl.h>
#include <limits>
#include <optional>
#include <string_view>

namespace platform::files {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
// Delta-seconds beyond 2^31 count as 2^31, which also keeps nanoseconds within 64 bits.
constexpr std::int64_t kLongestSeconds = 2'147'483'648;
constexpr std::int64_t kFarFuture = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kFarPast = std::numeric_limits<std::int64_t>::min();

struct CacheControl {
    bool noStore = false;
    bool noCache = false;
    std::optional<std::int64_t> maxAge; // nanoseconds; an invalid value reads as 0
};

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string lowercase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::optional<std::int64_t> deltaSeconds(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int64_t seconds = 0;
    for (const char digit : text) {
        seconds = std::min(seconds * 10 + (digit - '0'), kLongestSeconds);
    }
    return seconds;
}

CacheControl cacheControl(const URLResponse& response) {
    CacheControl control;
    const auto text = response.header("cache-control").value_or("");
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const auto directive = trimmed(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const auto equals = directive.find('=');
        const auto name = lowercase(trimmed(directive.substr(0, equals)));
        auto value = equals == std::string_view::npos ? std::string_view()
                                                      : trimmed(directive.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (name == "no-store") {
            control.noStore = true;
        } else if (name == "no-cache") {
            control.noCache = true;
        } else if (name == "max-age" && !control.maxAge) { // the first one counts
            control.maxAge = deltaSeconds(value).value_or(0) * kSecond;
        }
    }
    return control;
}

// Arithmetic on times and dates that may lie beyond what 64 bits hold: a result past either
// end stays at that end.
std::int64_t sum(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? kFarFuture : kFarPast;
    }
    return result;
}

std::int64_t difference(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? kFarFuture : kFarPast;
    }
    return result;
}

// The date field in seconds since 1970; nothing when it is missing or not a date.
std::optional<std::int64_t> dateSeconds(const URLResponse& response, const std::string& name) {
    const auto text = response.header(name);
    const auto seconds = text ? curl_getdate(text->c_str(), nullptr) : -1;
    return seconds != -1 ? std::optional<std::int64_t>(seconds) : std::nullopt;
}

// A date on the clock; one beyond what the clock holds (after 2262) is far in the future.
std::int64_t clockTime(std::int64_t seconds) {
    std::int64_t nanos = 0;
    if (__builtin_mul_overflow(seconds, kSecond, &nanos)) {
        return seconds > 0 ? kFarFuture : kFarPast;
    }
    return nanos;
}

// The response's Date on the clock, else when it arrived.
std::int64_t dateOnClock(const CachedURLResponse& cached) {
    const auto date = dateSeconds(cached.response, "date");
    return date ? clockTime(*date) : cached.responseTime;
}

std::int64_t freshnessLifetime(const CachedURLResponse& cached) {
    const auto control = cacheControl(cached.response);
    if (control.noCache) {
        return 0; // asked each time, however young: no age is below zero
    }
    if (control.maxAge) {
        return *control.maxAge;
    }
    const auto expires = dateSeconds(cached.response, "expires");
    if (!expires) {
        return 0; // none, or invalid such as "0": already expired
    }
    // Between two dates, in seconds: exact even where the clock cannot hold them.
    if (const auto date = dateSeconds(cached.response, "date")) {
        return std::clamp(difference(*expires, *date), std::int64_t{0}, kLongestSeconds) * kSecond;
    }
    return std::clamp(difference(clockTime(*expires), cached.responseTime), std::int64_t{0},
                      kLongestSeconds * kSecond);
}

// The time from `from` to `to`, none when `to` comes first: a Date in the future, or a wall
// clock stepped back, makes no age, and never takes age away.
std::int64_t elapsed(std::int64_t from, std::int64_t to) {
    return std::max(std::int64_t{0}, difference(to, from));
}

std::int64_t currentAge(const CachedURLResponse& cached, std::int64_t now) {
    const auto apparentAge = elapsed(dateOnClock(cached), cached.responseTime);
    const auto ageField = deltaSeconds(trimmed(cached.response.header("age").value_or("")));
    const auto responseDelay = elapsed(cached.requestTime, cached.responseTime);
    const auto correctedAge = sum(ageField.value_or(0) * kSecond, responseDelay);
    const auto residentTime = elapsed(cached.responseTime, now);
    return sum(std::max(apparentAge, correctedAge), residentTime);
}

bool describesTheBody(const std::string& name) {
    return name == "content-length" || name == "content-encoding" || name == "content-range" ||
           name == "transfer-encoding" || name == "connection" || name == "keep-alive";
}

} // namespace

bool mayStore(const URLResponse& response) {
    return response.statusCode >= 200 && response.statusCode < 300 &&
           !cacheControl(response).noStore;
}

bool isFresh(const CachedURLResponse& cached, std::int64_t now) {
    if (cached.responseTime <= 0 || cached.requestTime <= 0) {
        return false;
    }
    return freshnessLifetime(cached) > currentAge(cached, now);
}

std::vector<std::string> revalidationHeaders(const URLResponse& response) {
    std::vector<std::string> lines;
    if (const auto tag = response.header("etag")) {
        lines.push_back("If-None-Match: " + *tag);
    }
    if (const auto modified = response.header("last-modified")) {
        lines.push_back("If-Modified-Since: " + *modified);
    }
    return lines;
}

void refresh(CachedURLResponse& cached, const CachedURLResponse& notModified) {
    // A Date or Age of the first answer would make the refreshed response look old.
    cached.response.headers.erase("date");
    cached.response.headers.erase("age");
    for (const auto& [name, value] : notModified.response.headers) {
        if (!describesTheBody(name)) {
            cached.response.headers.insert_or_assign(name, value);
        }
    }
    cached.requestTime = notModified.requestTime;
    cached.responseTime = notModified.responseTime;
}

} // namespace platform::files
