#include "platform/files/URLCache.hpp"

#include "platform/files/HTTPFreshness.hpp"
#include "platform/log/SystemLog.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::files::CachedURLResponse;
using platform::files::URLCache;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kFetchedAt = 1'767'225'600'000'000'000; // 2026-01-01, in nanoseconds

// The caches live in the test process's fresh settings folder, one folder per test.
class URLCacheTest : public ::testing::Test {
protected:
    const std::string folder = std::string(std::getenv("NOCTAVO_CONFIG_DIR")) + "/" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();

    void TearDown() override {
        fs::remove_all(folder);
        fs::remove_all(folder + "-probe");
        fs::remove_all(folder + "-victim");
    }

    // Ten bytes, fresh for a minute from kFetchedAt. Every address of the tests has the same
    // length, so every entry costs the same.
    static CachedURLResponse response(char fill) {
        CachedURLResponse cached;
        cached.response.url = "http://example.test/x";
        cached.response.statusCode = 200;
        cached.response.headers = {{"cache-control", "max-age=60"}};
        cached.data.assign(10, static_cast<std::uint8_t>(fill));
        cached.requestTime = cached.responseTime = kFetchedAt;
        return cached;
    }
    static std::string address(int number) {
        char text[32];
        std::snprintf(text, sizeof text, "http://example.test/%03d", number);
        return text;
    }
    static std::set<std::string> namesIn(const std::string& at) {
        std::set<std::string> names;
        for (const auto& item : fs::directory_iterator(at)) {
            names.insert(item.path().filename().string());
        }
        return names;
    }
    std::uint64_t bytesInFolder() const {
        std::uint64_t total = 0;
        for (const auto& item : fs::directory_iterator(folder)) {
            total += item.file_size();
        }
        return total;
    }
    // What one entry costs in memory and on disk, measured in a cache of its own.
    std::pair<std::uint64_t, std::uint64_t> entryCost() const {
        URLCache probe(1'000'000, 1'000'000, folder + "-probe");
        probe.storeCachedResponse(address(0), response('p'));
        return {probe.currentMemoryUsage(), probe.currentDiskUsage()};
    }
    void expectNeitherReadNorWritten(const std::string& caseFolder,
                                     void (*open)(const std::string& folder),
                                     const std::string& problem);
};

TEST_F(URLCacheTest, TheLeastRecentlyUsedGoFirstPastTheDiskCapacity) {
    const auto entry = entryCost().second;
    ASSERT_GT(entry, 10u);
    // Room for three entries, not four; memory keeps nothing, so every answer is read.
    URLCache cache(0, entry * 3 + entry / 2, folder);
    for (int number = 1; number <= 3; ++number) {
        cache.storeCachedResponse(address(number), response('a'));
    }
    ASSERT_TRUE(cache.cachedResponse(address(1))); // now used after 2 and 3
    cache.storeCachedResponse(address(4), response('b'));
    EXPECT_FALSE(cache.cachedResponse(address(2)));
    for (int number : {1, 3, 4}) {
        EXPECT_TRUE(cache.cachedResponse(address(number))) << number;
    }
    EXPECT_EQ(cache.currentDiskUsage(), bytesInFolder());
    EXPECT_EQ(cache.currentDiskUsage(), entry * 3);
}

// A later run reads the order of use from disk: opened with room for two entries of three, it
// keeps the two used last, whichever order they were written or named in.
TEST_F(URLCacheTest, ALaterRunKeepsTheOrderOfUse) {
    const auto entry = entryCost().second;
    const struct {
        int uses[3];
        int dropped;
    } cases[] = {{{3, 2, 1}, 3}, {{1, 2, 3}, 1}, {{2, 3, 1}, 2}};
    for (const auto& order : cases) {
        const auto caseFolder = folder + "/" + std::to_string(order.dropped);
        {
            URLCache cache(0, 1'000'000, caseFolder);
            for (int number = 1; number <= 3; ++number) {
                cache.storeCachedResponse(address(number), response('a'));
            }
            for (int number : order.uses) {
                ASSERT_TRUE(cache.cachedResponse(address(number)));
            }
        }
        URLCache later(0, entry * 2 + entry / 2, caseFolder);
        EXPECT_EQ(later.currentDiskUsage(), entry * 2);
        for (int number = 1; number <= 3; ++number) {
            EXPECT_EQ(later.cachedResponse(address(number)).has_value(), number != order.dropped)
                << number << " after uses ending with " << order.uses[2];
        }
    }
}

TEST_F(URLCacheTest, MemoryKeepsTheRecentlyUsedWithinItsCapacity) {
    const auto cost = entryCost().first;
    ASSERT_GT(cost, 10u);
    // No room on disk: every answer comes from memory, which has room for twenty.
    URLCache cache(cost * 20 + cost / 2, 0, folder);
    for (int number = 1; number <= 21; ++number) {
        cache.storeCachedResponse(address(number), response('a'));
    }
    EXPECT_FALSE(cache.cachedResponse(address(1)));
    ASSERT_TRUE(cache.cachedResponse(address(2))); // now the most recently used
    cache.storeCachedResponse(address(22), response('b'));
    EXPECT_FALSE(cache.cachedResponse(address(3)));
    for (int number : {2, 4, 21, 22}) {
        EXPECT_TRUE(cache.cachedResponse(address(number))) << number;
    }
    EXPECT_EQ(cache.cachedResponse(address(22))->data, response('b').data);
    EXPECT_EQ(cache.currentMemoryUsage(), cost * 20);
    EXPECT_TRUE(fs::is_empty(folder));
}

// Headers written by an earlier version (no fields, no times) or damaged: reading them never
// throws, and what they give is never fresh, so it is fetched again.
TEST_F(URLCacheTest, AnEarlierOrDamagedEntryIsNeverFresh) {
    const auto url = address(1);
    const struct {
        const char* header;
        bool readable;
    } cases[] = {
        {R"({"request":"http://example.test/001","url":"http://example.test/x","status":200,)"
         R"("contentType":"text/plain"})",
         true},
        {R"({"request":"http://example.test/001","status":200,"headers":"max-age=60",)"
         R"("requestTime":"soon","responseTime":[1],"url":7})",
         true},
        {R"({"request":"http://example.test/001","status":"200"})", false},
        {R"({"request":5,"status":200})", false},
        {R"([1,2])", false},
        {"not json", false},
        {"", false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.header);
        URLCache(0, 1'000'000, folder).storeCachedResponse(url, response('a'));
        ASSERT_TRUE(platform::files::isFresh(*URLCache(0, 1'000'000, folder).cachedResponse(url),
                                             kFetchedAt));
        for (const auto& item : fs::directory_iterator(folder)) {
            if (item.path().extension() == ".json") {
                std::ofstream(item.path(), std::ios::trunc) << entry.header;
            }
        }
        URLCache cache(0, 1'000'000, folder);
        const auto kept = cache.cachedResponse(url);
        ASSERT_EQ(kept.has_value(), entry.readable);
        if (kept) {
            EXPECT_EQ(kept->response.statusCode, 200);
            EXPECT_EQ(kept->data, response('a').data);
            EXPECT_FALSE(platform::files::isFresh(*kept, kFetchedAt));
        }
    }
}

// An entry is written aside under a name no one can foresee and renamed into place: a link
// planted where a straight write would go (the entry's own name) or at a foreseeable name
// beside it (the entry's name with ".partial") is never written through.
TEST_F(URLCacheTest, AnEntryIsNeverWrittenThroughALink) {
    for (const std::string suffix : {"", ".partial"}) {
        SCOPED_TRACE("a link at the entry's name" + suffix);
        const auto caseFolder = folder + "/" + (suffix.empty() ? "own" : "beside");
        URLCache cache(0, 1'000'000, caseFolder);
        cache.storeCachedResponse(address(1), response('a'));
        const auto victim = caseFolder + "-victim";
        std::ofstream(victim) << "the victim's own";
        std::vector<fs::path> entryFiles(fs::directory_iterator(caseFolder), {});
        ASSERT_EQ(entryFiles.size(), 2u);
        for (const auto& file : entryFiles) {
            const auto link = file.string() + suffix;
            fs::remove(link);
            fs::create_symlink(victim, link);
        }
        cache.storeCachedResponse(address(1), response('b'));
        std::ifstream kept(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the victim's own");
        const auto stored = URLCache(0, 1'000'000, caseFolder).cachedResponse(address(1));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->data, response('b').data);
    }
}

// A link in the place of an entry's file, pointing at a copy of that file, is neither read nor
// touched: the entry does not answer, and a use of the entry leaves the copy's times alone.
TEST_F(URLCacheTest, AnEntryIsNeverReadOrTouchedThroughALink) {
    for (const std::string extension : {".json", ".body"}) {
        SCOPED_TRACE("a link in place of the " + extension + " file");
        const auto caseFolder = folder + "/" + extension.substr(1);
        URLCache cache(1'000'000, 1'000'000, caseFolder);
        cache.storeCachedResponse(address(1), response('a'));
        fs::path entryFile;
        for (const auto& item : fs::directory_iterator(caseFolder)) {
            if (item.path().extension() == extension) {
                entryFile = item.path();
            }
        }
        const auto copy = caseFolder + "-copy" + extension;
        fs::rename(entryFile, copy);
        fs::create_symlink(copy, entryFile);
        const auto longAgo = fs::last_write_time(copy) - std::chrono::hours(24 * 365);
        fs::last_write_time(copy, longAgo);
        ASSERT_TRUE(cache.cachedResponse(address(1))); // from memory, a use recorded on disk
        EXPECT_EQ(fs::last_write_time(copy), longAgo);
        EXPECT_FALSE(URLCache(0, 1'000'000, caseFolder).cachedResponse(address(1)));
    }
}

// A folder that is not this user's alone may hold entries someone else planted, may be changed
// under the cache, or lets others read what was fetched: it is neither read nor written, and the
// reason is logged. `open` makes the cache's own folder so, after a first cache kept an entry in
// it.
void URLCacheTest::expectNeitherReadNorWritten(const std::string& caseFolder,
                                               void (*open)(const std::string& folder),
                                               const std::string& problem) {
    URLCache(0, 1'000'000, caseFolder).storeCachedResponse(address(1), response('a'));
    open(caseFolder);
    const auto before = namesIn(caseFolder);
    ASSERT_EQ(before.size(), 2u);
    platform::log::SystemLog::shared().clearCaptured();
    URLCache cache(0, 1'000'000, caseFolder);
    EXPECT_FALSE(cache.cachedResponse(address(1)));
    cache.storeCachedResponse(address(2), response('b'));
    cache.removeCachedResponse(address(1));
    EXPECT_EQ(namesIn(caseFolder), before);
    EXPECT_EQ(cache.currentDiskUsage(), 0u);
    const auto logged = platform::log::SystemLog::shared().captured();
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const auto& line) {
        return line.type == platform::log::LogType::Error &&
               line.text.find(caseFolder + " " + problem) != std::string::npos;
    }));
}

TEST_F(URLCacheTest, AFolderNotOfThisUsersAloneIsNeitherReadNorWritten) {
    const struct {
        const char* name;
        void (*open)(const std::string& folder);
        const char* problem;
    } cases[] = {
        {"writable by others", [](const std::string& at) { ::chmod(at.c_str(), 0777); },
         "is not private to this user"},
        {"writable by the group", [](const std::string& at) { ::chmod(at.c_str(), 0770); },
         "is not private to this user"},
        {"readable by others", [](const std::string& at) { ::chmod(at.c_str(), 0755); },
         "is not private to this user"},
        {"readable by the group", [](const std::string& at) { ::chmod(at.c_str(), 0750); },
         "is not private to this user"},
        {"a link to a private folder",
         [](const std::string& at) {
             fs::rename(at, at + "-real");
             fs::create_directory_symlink(at + "-real", at);
         },
         "is not a folder itself"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        expectNeitherReadNorWritten(folder + "/" + entry.name, entry.open, entry.problem);
    }
}

TEST_F(URLCacheTest, AnotherUsersFolderIsNeitherReadNorWritten) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    }
    expectNeitherReadNorWritten(
        folder + "/another user's",
        [](const std::string& at) { ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0); },
        "is not private to this user");
}

// Whoever can write to a folder above the cache's can move its folder away after the cache
// opened it and put one of their own, holding an entry of their choosing, in its place: the
// cache keeps to the folder it opened and checked, so the planted entry never answers and
// nothing is written into the new folder.
TEST_F(URLCacheTest, AFolderPutInTheCachesPlaceIsNeitherReadNorWritten) {
    const auto cacheFolder = folder + "/cache";
    const auto movedAway = folder + "/moved";
    URLCache cache(0, 1'000'000, cacheFolder);
    cache.storeCachedResponse(address(1), response('a'));
    fs::rename(cacheFolder, movedAway);
    URLCache(0, 1'000'000, cacheFolder).storeCachedResponse(address(2), response('p'));
    const auto planted = namesIn(cacheFolder);

    EXPECT_FALSE(cache.cachedResponse(address(2)));
    const auto kept = cache.cachedResponse(address(1)); // in the folder moved away
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->data, response('a').data);
    cache.storeCachedResponse(address(3), response('c'));
    cache.removeCachedResponse(address(2));
    EXPECT_EQ(namesIn(cacheFolder), planted);
    EXPECT_TRUE(URLCache(0, 1'000'000, movedAway).cachedResponse(address(3)));
}

} // namespace
