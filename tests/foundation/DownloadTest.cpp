#include "foundation/Download.hpp"

#include "LocalHttpServer.hpp"
#include "TemporaryFolder.hpp"
#include "foundation/Digests.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "tests/support/EnvironmentVariable.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <curl/curl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace std::chrono_literals;
using platform::runtime::ExecutorDriver;

namespace kelvara {
namespace {

std::string text(const Data& data) {
    return std::string(data.begin(), data.end());
}

std::string httpDate(std::int64_t secondsSince1970) {
    const auto time = static_cast<std::time_t>(secondsSince1970);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char date[64];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return date;
}

// Replaces each "{+N}" or "{-N}" in header lines with the HTTP date N seconds from the main
// executor's clock's now (the clock the download session measures ages on).
std::string datedFromNow(std::string lines) {
    const auto now = platform::runtime::MainExecutor::shared().clock().wallNanos() / 1'000'000'000;
    for (auto open = lines.find('{'); open != std::string::npos; open = lines.find('{', open)) {
        const auto close = lines.find('}', open);
        const auto date = httpDate(now + std::stoll(lines.substr(open + 1, close - open - 1)));
        lines.replace(open, close - open + 1, date);
    }
    return lines;
}

// The shared cache lives as long as the process, in the caches folder it found at its first
// use: the suite gives it a folder of its own for as long, and each test takes the answers it
// kept out of it again. The temporary folder is the test's own.
class DownloadTest : public ::testing::Test {
protected:
    static const testing::TemporaryFolder& caches() {
        static const testing::TemporaryFolder folder;
        return folder;
    }
    static void SetUpTestSuite() { cachesVariable.emplace("XDG_CACHE_HOME", caches().path()); }
    static void TearDownTestSuite() { cachesVariable.reset(); }
    void TearDown() override {
        for (const auto& path : server.askedPaths()) {
            downloadCache().removeCachedResponse(server.url(path));
        }
    }

    static inline std::optional<testsupport::EnvironmentVariable> cachesVariable;
    testing::TemporaryFolder home;
    const testsupport::EnvironmentVariable temporaryFolder{"TMPDIR", home.path()};
    testing::LocalHttpServer server;
};

TEST_F(DownloadTest, AFreshResponseIsAnsweredFromTheCacheOnDisk) {
    server.serve("/doc", "Cache-Control: max-age=600\r\n", "kept content");
    EXPECT_EQ(text(download(server.url("/doc"))), "kept content");
    EXPECT_EQ(text(download(server.url("/doc"))), "kept content");
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(downloadCache().folder(), caches() / "DownloadCache");
    EXPECT_FALSE(std::filesystem::is_empty(caches() / "DownloadCache"));
    // Another cache over the same folder, as in a later run, finds the response.
    platform::files::URLCache later(1, 1'000'000, caches() / "DownloadCache");
    const auto kept = later.cachedResponse(server.url("/doc"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->response.statusCode, 200);
    EXPECT_EQ(kept->response.header("cache-control"), "max-age=600");
}

// A second download of an address, by the caching fields of the first answer and the time
// between the two. The server's body changes from "first" to "second" in between, so the
// body tells a kept answer from a fetched one.
struct FreshnessCase {
    const char* name;
    const char* fields; // of the first answer; "{+N}" is the date N seconds from then
    std::chrono::seconds later;
    const char* secondFields; // the server's when asked again; nullptr: the same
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
};

TEST_F(DownloadTest, ARepeatedDownloadFollowsTheCachingFieldsOfTheFirstAnswer) {
    int number = 0;
    for (const auto& entry : kFreshnessCases) {
        SCOPED_TRACE(entry.name);
        const auto path = "/case" + std::to_string(++number);
        server.serve(path, datedFromNow(entry.fields), "first");
        ASSERT_EQ(text(download(server.url(path))), "first");
        const int asked = server.requests();
        server.serve(path, datedFromNow(entry.secondFields ? entry.secondFields : entry.fields),
                     "second");
        ExecutorDriver::shared().advance(entry.later);
        EXPECT_EQ(text(download(server.url(path))), entry.answer);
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

TEST_F(DownloadTest, ANotModifiedAnswerRefreshesTheKeptFields) {
    const auto url = server.url("/doc");
    server.serve("/doc", "Cache-Control: max-age=60\r\nETag: \"a\"\r\n", "first");
    download(url);
    server.serve("/doc", "Cache-Control: max-age=600\r\nETag: \"a\"\r\n", "second");
    ExecutorDriver::shared().advance(61s);
    EXPECT_EQ(text(download(url)), "first");
    EXPECT_EQ(server.requests(), 2);
    // Fresh again, for the 600 s the "not modified" answer gave, counted from that answer.
    ExecutorDriver::shared().advance(599s);
    EXPECT_EQ(text(download(url)), "first");
    EXPECT_EQ(server.requests(), 2);
    // The refreshed fields are on disk for a later run, beside the body kept from the start.
    platform::files::URLCache later(0, 1'000'000, downloadCache().folder());
    const auto kept = later.cachedResponse(url);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->response.header("cache-control"), "max-age=600");
    EXPECT_EQ(text(kept->data), "first");
}

TEST_F(DownloadTest, WhatTheServerForbidsIsNotKeptAndReplacesNothing) {
    const auto url = server.url("/doc");
    server.serve("/doc", "Cache-Control: no-store\r\n", "private");
    download(url);
    EXPECT_FALSE(downloadCache().cachedResponse(url));
    // A kept response that the server now answers with no-store is dropped.
    server.serve("/doc", "Cache-Control: max-age=60\r\n", "first");
    download(url);
    ASSERT_TRUE(downloadCache().cachedResponse(url));
    ExecutorDriver::shared().advance(60s);
    server.serve("/doc", "Cache-Control: no-store\r\n", "private");
    EXPECT_EQ(text(download(url)), "private");
    EXPECT_FALSE(downloadCache().cachedResponse(url));
}

TEST_F(DownloadTest, RedirectsAreFollowed) {
    EXPECT_EQ(text(download(server.url("/redirect"))), "file content");
    EXPECT_EQ(server.requests(), 2);
}

TEST_F(DownloadTest, AMissingFileAnswersItsBodyAndIsNotCached) {
    EXPECT_EQ(text(download(server.url("/missing"))), "not found");
    EXPECT_EQ(text(download(server.url("/missing"))), "not found");
    EXPECT_EQ(server.requests(), 2);
    EXPECT_FALSE(downloadCache().cachedResponse(server.url("/missing")));
}

TEST_F(DownloadTest, ASlowServerTimesOut) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(download(server.url("/slow"), 0.2), platform::files::URLError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

// The timeout is the longest wait for the next byte, not a limit on the whole transfer.
TEST_F(DownloadTest, ASteadyDownloadLongerThanTheTimeoutCompletes) {
    // Twelve pieces 100 ms apart: 1.2 s in all, never 0.5 s without a byte.
    std::string pieces;
    for (int piece = 0; piece < 12; ++piece) {
        pieces += "0123456789";
    }
    EXPECT_EQ(text(download(server.url("/steady"), 0.5)), pieces);
}

TEST_F(DownloadTest, ADownloadThatStallsTimesOut) {
    try {
        download(server.url("/stall"), 0.5);
        ADD_FAILURE() << "a stalled download completed";
    } catch (const platform::files::URLError& error) {
        EXPECT_EQ(error.code(), CURLE_OPERATION_TIMEDOUT) << error.what();
    }
}

// As with process time limits: zero or less, or not a number, has run out before the transfer
// begins, so nothing is fetched; a fresh cached response needs no wait and still answers.
TEST_F(DownloadTest, ALimitWithNoTimeLeftFetchesNothing) {
    server.serve("/kept", "Cache-Control: max-age=600\r\n", "kept content");
    download(server.url("/kept"));
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    for (const double limit : {0.0, -1.0, -kInfinity, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(text(download(server.url("/kept"), limit)), "kept content");
        try {
            download(server.url("/file"), limit);
            ADD_FAILURE() << "a download with no time left completed";
        } catch (const platform::files::URLError& error) {
            EXPECT_EQ(error.code(), CURLE_OPERATION_TIMEDOUT) << error.what();
        }
    }
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(text(download(server.url("/file"), kInfinity)), "file content");
}

TEST_F(DownloadTest, NoServerAndOtherSchemesFail) {
    EXPECT_THROW(download("http://127.0.0.1:1/file", 2), platform::files::URLError);
    EXPECT_THROW(download("file:///etc/hostname", 2), platform::files::URLError);
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(DownloadTest, FilesGoToTheTemporaryFolderUnderTheAddressDigest) {
    const auto url = server.url("/file");
    const auto path = downloadFile(url, std::nullopt, "image/png");
    EXPECT_EQ(path, home.path() + "/" + sha1(url) + ".png");
    EXPECT_EQ(sha1(url).size(), 40u);
    EXPECT_EQ(testing::readFile(path), "file content");
    EXPECT_EQ(downloadFile(url), home.path() + "/" + sha1(url));
}

// Another user may plant a link at the foreseeable name in the shared temporary folder: the
// download replaces the link with a file of its own, and what the link names stays as it was.
TEST_F(DownloadTest, ALinkAtTheTemporaryNameIsReplacedNotWrittenThrough) {
    const auto url = server.url("/file");
    const auto path = home / sha1(url);
    const auto victim = home / "victim";
    for (const bool victimExists : {true, false}) {
        SCOPED_TRACE(victimExists ? "a link to a file" : "a link to nothing yet");
        std::filesystem::remove(victim);
        if (victimExists) {
            home.write("victim", "the victim's own");
        }
        std::filesystem::create_symlink(victim, path);
        EXPECT_EQ(downloadFile(url), path);
        EXPECT_FALSE(std::filesystem::is_symlink(path));
        EXPECT_EQ(testing::readFile(path), "file content");
        EXPECT_EQ(std::filesystem::status(path).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(std::filesystem::exists(victim), victimExists);
        if (victimExists) {
            EXPECT_EQ(testing::readFile(victim), "the victim's own");
        }
        // Nothing is left beside it: only the download and the victim.
        const auto items = std::distance(std::filesystem::directory_iterator(home.path()), {});
        EXPECT_EQ(items, victimExists ? 2 : 1);
        std::filesystem::remove(path);
    }
}

TEST_F(DownloadTest, AGivenDestinationIsReplacedAndAFailedWriteIsReported) {
    const auto destination = home.write("target.txt", "old and longer content");
    EXPECT_EQ(downloadFile(server.url("/file"), destination), destination);
    EXPECT_EQ(testing::readFile(destination), "file content");
    EXPECT_THROW(downloadFile(server.url("/file"), home / "no-such-folder/target.txt"),
                 FileWriteError);
}

} // namespace
} // namespace kelvara
