#include "foundation/Download.hpp"

#include "TemporaryFolder.hpp"
#include "foundation/Digests.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "tests/platform/files/LocalHttpServer.hpp"
#include "tests/support/EnvironmentVariable.hpp"

#include <chrono>
#include <cstdlib>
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
    platform::files::testing::LocalHttpServer server;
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

// Servers date their answers by the real world's clock, and kept responses outlive the run:
// their ages follow the real wall clock, not the main executor's, which may be a script's own.
TEST_F(DownloadTest, AgesFollowTheRealClockNotTheMainExecutors) {
    server.serve("/doc", "Cache-Control: max-age=60\r\n", "kept content");
    download(server.url("/doc"));
    ExecutorDriver::shared().advance(61s);
    EXPECT_EQ(text(download(server.url("/doc"))), "kept content");
    EXPECT_EQ(server.requests(), 1);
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

// The slow server answers only once the client has given up; the stalling one sends part of
// the body and then nothing.
TEST_F(DownloadTest, ASlowOrStallingServerTimesOut) {
    for (const char* path : {"/slow", "/stall"}) {
        try {
            download(server.url(path), 0.2);
            ADD_FAILURE() << path << " completed";
        } catch (const platform::files::URLError& error) {
            EXPECT_EQ(error.code(), CURLE_OPERATION_TIMEDOUT) << path << ": " << error.what();
        }
    }
}

// The timeout is the longest wait for the next byte, not a limit on the whole transfer.
TEST_F(DownloadTest, ASteadyDownloadLongerThanTheTimeoutCompletes) {
    // 25 pieces 100 ms apart: 2.5 s in all, never 2 s without a byte.
    std::string pieces;
    for (int piece = 0; piece < 25; ++piece) {
        pieces += "0123456789";
    }
    EXPECT_EQ(text(download(server.url("/steady"), 2.0)), pieces);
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
