#include "platform/files/HTTPFreshness.hpp"

#include <gtest/gtest.h>

using platform::files::CachedURLResponse;
using platform::files::isFresh;

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kAsked = 1'767'225'600 * kSecond; // 2026-01-01

// A wall clock may step back at any moment: between the request and its response, or between
// the response and the question. Neither makes a response younger than it was.
TEST(HTTPFreshness, AClockThatStepsBackMakesNothingFresh) {
    const struct {
        const char* name;
        std::map<std::string, std::string> fields;
        std::int64_t answered; // seconds after the request
        std::int64_t now;      // seconds after the answer
        bool fresh;
    } cases[] = {
        {"max-age=0, the clock 2 s behind", {{"cache-control", "max-age=0"}}, 0, -2, false},
        {"no-cache, the clock 2 s behind", {{"cache-control", "no-cache"}}, 0, -2, false},
        {"no-cache beside max-age, the clock behind",
         {{"cache-control", "no-cache, max-age=600"}},
         0,
         -2,
         false},
        {"no freshness fields, the clock 2 s behind", {}, 0, -2, false},
        {"an Age of max-age, the clock stepped back during the request",
         {{"cache-control", "max-age=60"}, {"age", "60"}},
         -2,
         0,
         false},
        {"max-age=60, the clock 2 s behind", {{"cache-control", "max-age=60"}}, 0, -2, true},
        {"max-age=60, 59 s on", {{"cache-control", "max-age=60"}}, 0, 59, true},
        {"max-age=60, 60 s on", {{"cache-control", "max-age=60"}}, 0, 60, false},
    };
    for (const auto& entry : cases) {
        CachedURLResponse cached;
        cached.response.statusCode = 200;
        cached.response.headers = entry.fields;
        cached.requestTime = kAsked;
        cached.responseTime = kAsked + entry.answered * kSecond;
        EXPECT_EQ(isFresh(cached, cached.responseTime + entry.now * kSecond), entry.fresh)
            << entry.name;
    }
}

} // namespace
