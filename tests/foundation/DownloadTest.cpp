#include "foundation/Download.hpp"

#include "LocalHttpServer.hpp"
#include "TemporaryFolder.hpp"
#include "foundation/Digests.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace kelvara {
namespace {

std::string text(const Data& data) {
    return std::string(data.begin(), data.end());
}

// Each test is its own process: the shared cache is made under this test's folders.
class DownloadTest : public ::testing::Test {
protected:
    testing::TemporaryFolder home;
    testing::LocalHttpServer server;

    void SetUp() override {
        setenv("XDG_CACHE_HOME", (home / "caches").c_str(), 1);
        setenv("TMPDIR", home.path().c_str(), 1);
        std::filesystem::create_directory(home / "caches");
    }
};

TEST_F(DownloadTest, ARepeatedDownloadIsAnsweredFromTheCacheOnDisk) {
    EXPECT_EQ(text(download(server.url("/file"))), "file content");
    EXPECT_EQ(text(download(server.url("/file"))), "file content");
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(downloadCache().folder(), home / "caches/DownloadCache");
    EXPECT_FALSE(std::filesystem::is_empty(home / "caches/DownloadCache"));
    // Another cache over the same folder, as in a later run, finds the response.
    platform::files::URLCache later(1, 1'000'000, home / "caches/DownloadCache");
    ASSERT_TRUE(later.cachedResponse(server.url("/file")));
    EXPECT_EQ(later.cachedResponse(server.url("/file"))->response.statusCode, 200);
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

TEST_F(DownloadTest, AGivenDestinationIsReplacedAndAFailedWriteIsReported) {
    const auto destination = home.write("target.txt", "old and longer content");
    EXPECT_EQ(downloadFile(server.url("/file"), destination), destination);
    EXPECT_EQ(testing::readFile(destination), "file content");
    EXPECT_THROW(downloadFile(server.url("/file"), home / "no-such-folder/target.txt"),
                 FileWriteError);
}

} // namespace
} // namespace kelvara
