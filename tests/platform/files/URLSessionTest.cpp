#include "platform/files/URLSession.hpp"

#include "tests/platform/files/LocalHttpServer.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::files::URLCache;
using platform::files::URLSession;

namespace {

// A wall clock that the test moves, either way, as a machine's clock may be set. Sessions ask
// only for the wall time.
class SteppingClock final : public platform::runtime::Clock {
public:
    uint64_t uptimeNanos() const override { return 0; }
    int64_t wallNanos() const override { return wall_; }
    bool isVirtual() const override { return true; }
    void move(std::chrono::nanoseconds by) { wall_ += by.count(); }

private:
    std::atomic<int64_t> wall_{1'767'225'600'000'000'000}; // 2026-01-01
};

std::string httpDate(std::int64_t secondsSince1970) {
    const auto time = static_cast<std::time_t>(secondsSince1970);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char date[64];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return date;
}

// A session over a cache of its own, in the test process's fresh settings folder, that
// measures ages on a clock the test moves.
class URLSessionTest : public ::testing::Test {
protected:
    const std::string folder = std::string(std::getenv("NOCTAVO_CONFIG_DIR")) + "/" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    platform::files::testing::LocalHttpServer server;
    SteppingClock clock;
    URLCache cache{1'000'000, 10'000'000, folder};
    URLSession session{&cache, clock};

    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string download(const std::string& url) {
        const auto data = session.data(url, 60).data;
        return std::string(data.begin(), data.end());
    }
    // Replaces each "{+N}" or "{-N}" in header lines with the HTTP date N seconds from the
    // clock's now.
    std::string datedFromNow(std::string lines) const {
        const auto now = clock.wallNanos() / 1'000'000'000;
        for (auto open = lines.find('{'); open != std::string::npos; open = lines.find('{', open)) {
            const auto close = lines.find('}', open);
            const auto date = httpDate(now + std::stoll(lines.substr(open + 1, close - open - 1)));
            lines.replace(open, close - open + 1, date);
        }
        return lines;
    }
};

// A second download of an address, by the caching fields of the first answer and the time
// between the two. The server's body changes from "first" to "second" in between, so the
// body tells a kept answer from a fetched one.
struct FreshnessCase {
    const char* name;
    const char* fields;         // of the first answer; "{+N}" is the date N seconds from then
    std::chrono::seconds later; // negative: the clock is set back
    const char* secondFields;   // the server's when asked again; nullptr: the same
    bool asksAgain;
    const char* condition; // the header line the second request carries, or ""
    const char* answer;
};

const FreshnessCase kFreshnessCases[] = {
    {"max-age not reached", "Cache-Control: max-age=60\r\n", 59s, nullptr, false, "", "first"},
    {"max-age reached", "Cache-Control: max-age=60\r\n", 60s, nullptr, true, "", "second"},
    {"no-store", "Cache-Control: no-store\r\n", 0s, nullptr, true, "", "second"},
    {"no-cache before max-age", "Cache-Control: no-cache, max-age=600\r\nETag: \"a\"\r\n", 0s,
     nullptr, true, "If-None-Match: \"a\"", "first"},
    {"Expires not reached", "Date: {+0}\r\nExpires: {+60}\r\n", 59s, nullptr, false, "", "first"},
    {"Expires reached", "Date: {+0}\r\nExpires: {+60}\r\n", 60s, nullptr, true, "", "second"},
    {"Expires without Date", "Expires: {+60}\r\n", 30s, nullptr, false, "", "first"},
    {"invalid Expires", "Expires: 0\r\n", 0s, nullptr, true, "", "second"},
    {"max-age before Expires", "Cache-Control: max-age=60\r\nExpires: {-10}\r\n", 30s, nullptr,
     false, "", "first"},
    {"Age counts", "Cache-Control: max-age=60\r\nAge: 50\r\n", 10s, nullptr, true, "", "second"},
    {"an old Date counts", "Cache-Control: max-age=60\r\nDate: {-50}\r\n", 10s, nullptr, true, "",
     "second"},
    {"nothing to go by", "", 0s, nullptr, true, "", "second"},
    {"Last-Modified revalidates", "Last-Modified: Wed, 01 Oct 2025 00:00:00 GMT\r\n", 0s, nullptr,
     true, "If-Modified-Since: Wed, 01 Oct 2025 00:00:00 GMT", "first"},
    {"a stale ETag revalidates", "Cache-Control: max-age=60\r\nETag: \"a\"\r\n", 61s, nullptr, true,
     "If-None-Match: \"a\"", "first"},
    {"a changed ETag fetches", "Cache-Control: no-cache\r\nETag: \"a\"\r\n", 0s,
     "Cache-Control: no-cache\r\nETag: \"b\"\r\n", true, "If-None-Match: \"a\"", "second"},
    // Dates beyond what nanoseconds since 1970 hold (after 2262, before 1678).
    {"a Date in 9999 makes no age",
     "Cache-Control: max-age=60\r\nDate: Fri, 31 Dec 9999 23:59:59 GMT\r\n", 59s, nullptr, false,
     "", "first"},
    {"a Date in 9999 and max-age reached",
     "Cache-Control: max-age=60\r\nDate: Fri, 31 Dec 9999 23:59:59 GMT\r\n", 60s, nullptr, true, "",
     "second"},
    {"Expires in 9999", "Date: {+0}\r\nExpires: Fri, 31 Dec 9999 23:59:59 GMT\r\n", 3600s, nullptr,
     false, "", "first"},
    {"Expires in 9999 without Date", "Expires: Fri, 31 Dec 9999 23:59:59 GMT\r\n", 3600s, nullptr,
     false, "", "first"},
    {"Expires in 2300 after a Date in 2263",
     "Date: Thu, 01 Jan 2263 00:00:00 GMT\r\nExpires: Mon, 01 Jan 2300 00:00:00 GMT\r\n", 60s,
     nullptr, false, "", "first"},
    {"Expires in 2263 before a Date in 2300",
     "Date: Mon, 01 Jan 2300 00:00:00 GMT\r\nExpires: Thu, 01 Jan 2263 00:00:00 GMT\r\n", 0s,
     nullptr, true, "", "second"},
    {"a Date in 1600 is old",
     "Cache-Control: max-age=60\r\nDate: Sat, 01 Jan 1600 00:00:00 GMT\r\n", 0s, nullptr, true, "",
     "second"},
    // A clock set back makes nothing younger than it was.
    {"no-cache, the clock set back", "Cache-Control: no-cache\r\nETag: \"a\"\r\n", -2s, nullptr,
     true, "If-None-Match: \"a\"", "first"},
    {"max-age=0, the clock set back", "Cache-Control: max-age=0\r\n", -2s, nullptr, true, "",
     "second"},
    {"nothing to go by, the clock set back", "", -2s, nullptr, true, "", "second"},
    {"max-age, the clock set back", "Cache-Control: max-age=60\r\n", -2s, nullptr, false, "",
     "first"},
};

TEST_F(URLSessionTest, ARepeatedRequestFollowsTheCachingFieldsOfTheFirstAnswer) {
    int number = 0;
    for (const auto& entry : kFreshnessCases) {
        SCOPED_TRACE(entry.name);
        const auto path = "/case" + std::to_string(++number);
        server.serve(path, datedFromNow(entry.fields), "first");
        ASSERT_EQ(download(server.url(path)), "first");
        const int asked = server.requests();
        server.serve(path, datedFromNow(entry.secondFields ? entry.secondFields : entry.fields),
                     "second");
        clock.move(entry.later);
        EXPECT_EQ(download(server.url(path)), entry.answer);
        EXPECT_EQ(server.requests() - asked, entry.asksAgain ? 1 : 0);
        if (entry.asksAgain) {
            const auto request = server.lastRequest();
            if (*entry.condition != '\0') {
                EXPECT_NE(request.find(std::string(entry.condition) + "\r\n"), std::string::npos);
            } else {
                EXPECT_EQ(request.find("If-"), std::string::npos);
            }
        }
    }
}

TEST_F(URLSessionTest, ANotModifiedAnswerRefreshesTheKeptFields) {
    const auto url = server.url("/doc");
    server.serve("/doc", "Cache-Control: max-age=60\r\nETag: \"a\"\r\n", "first");
    download(url);
    server.serve("/doc", "Cache-Control: max-age=600\r\nETag: \"a\"\r\n", "second");
    clock.move(61s);
    EXPECT_EQ(download(url), "first");
    EXPECT_EQ(server.requests(), 2);
    // Fresh again, for the 600 s the "not modified" answer gave, counted from that answer.
    clock.move(599s);
    EXPECT_EQ(download(url), "first");
    EXPECT_EQ(server.requests(), 2);
    // The refreshed fields are on disk for a later run, beside the body kept from the start.
    URLCache later(0, 1'000'000, folder);
    const auto kept = later.cachedResponse(url);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->response.header("cache-control"), "max-age=600");
    EXPECT_EQ(std::string(kept->data.begin(), kept->data.end()), "first");
}

TEST_F(URLSessionTest, WhatTheServerForbidsIsNotKeptAndReplacesNothing) {
    const auto url = server.url("/doc");
    server.serve("/doc", "Cache-Control: no-store\r\n", "private");
    download(url);
    EXPECT_FALSE(cache.cachedResponse(url));
    // A kept response that the server now answers with no-store is dropped.
    server.serve("/doc", "Cache-Control: max-age=60\r\n", "first");
    download(url);
    ASSERT_TRUE(cache.cachedResponse(url));
    clock.move(60s);
    server.serve("/doc", "Cache-Control: no-store\r\n", "private");
    EXPECT_EQ(download(url), "private");
    EXPECT_FALSE(cache.cachedResponse(url));
}

} // namespace
