#include "platform/runtime/PrivateFolder.hpp"

#include "tests/platform/runtime/AbandonedWrite.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A private folder of the test's own, held open, removed with all it holds.
class PrivateFolderTest : public ::testing::Test {
protected:
    std::string root = fs::temp_directory_path() / ("private-folder-" + std::to_string(::getpid()));
    std::optional<PrivateFolder> held;

    void SetUp() override {
        fs::remove_all(root);
        ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
        std::string problem;
        held = PrivateFolder::open(root, &problem);
        ASSERT_TRUE(held) << problem;
    }
    void TearDown() override {
        fs::remove_all(root);
        fs::remove_all(root + "-moved");
    }

    // Each way to take the folder of that name refuses it with the problem, and leaves it as
    // it was: nothing is made private that was not so already.
    void expectRefused(const std::string& name, const std::string& problem) {
        const auto path = root + "/" + name;
        const auto mode = modeOf(path);
        const char* ways[] = {"open", "make", "folder"};
        std::string why[3];
        const bool taken[] = {PrivateFolder::open(path, &why[0]).has_value(),
                              PrivateFolder::make(path, &why[1]).has_value(),
                              held->folder(name, &why[2]).has_value()};
        for (int way = 0; way < 3; ++way) {
            EXPECT_FALSE(taken[way]) << ways[way];
            EXPECT_EQ(why[way].substr(0, path.size() + 1 + problem.size()), path + " " + problem)
                << ways[way];
        }
        EXPECT_EQ(modeOf(path), mode);
    }
};

// A folder is private when it is a folder in its own place, this user's, and open to no one
// else in any way: each permission for the group or others alone is enough to refuse it.
TEST_F(PrivateFolderTest, OnlyAFolderOfThisUsersAloneIsTaken) {
    const struct {
        const char* name;
        mode_t mode;
    } opened[] = {
        {"readable by the group", 0740},   {"writable by the group", 0720},
        {"searchable by the group", 0710}, {"readable by others", 0704},
        {"writable by others", 0702},      {"searchable by others", 0701},
    };
    for (const auto& c : opened) {
        ASSERT_EQ(::mkdir((root + "/" + c.name).c_str(), 0700), 0);
        ASSERT_EQ(::chmod((root + "/" + c.name).c_str(), c.mode), 0);
        expectRefused(c.name, "is not private to this user: others may use it; make it private "
                              "(chmod 700 " +
                                  root + "/" + c.name + "), or remove it");
    }
    ASSERT_EQ(::mkdir((root + "/private").c_str(), 0700), 0);
    fs::create_directory_symlink(root + "/private", root + "/link");
    expectRefused("link", "is not a folder itself");
    std::ofstream(root + "/file") << "";
    expectRefused("file", "is not a folder itself");

    std::string problem;
    EXPECT_TRUE(PrivateFolder::open(root + "/private", &problem)) << problem;
    EXPECT_TRUE(held->folder("private", &problem)) << problem;
    EXPECT_FALSE(PrivateFolder::open(root + "/missing", &problem));
    EXPECT_EQ(problem, root + "/missing cannot be opened: No such file or directory (2)");
}

TEST_F(PrivateFolderTest, AnotherUsersFolderIsNotTaken) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    }
    ASSERT_EQ(::mkdir((root + "/given").c_str(), 0700), 0);
    ASSERT_EQ(::chown((root + "/given").c_str(), 65534, 65534), 0);
    expectRefused("given", "is not private to this user: it is another user's; have it removed, "
                           "or use another folder");
}

// A missing folder is made with no access for anyone else, whatever the umask lets through.
TEST_F(PrivateFolderTest, AMissingFolderIsMadePrivate) {
    const mode_t previous = ::umask(0);
    std::string problem;
    const auto made = PrivateFolder::make(root + "/made", &problem);
    const auto inner = held->folder("inner", &problem);
    ::umask(previous);
    ASSERT_TRUE(made) << problem;
    ASSERT_TRUE(inner) << problem;
    EXPECT_EQ(modeOf(root + "/made"), 0700u);
    EXPECT_EQ(modeOf(root + "/inner"), 0700u);
    EXPECT_EQ(inner->path(), root + "/inner");
}

// The folder is checked once, when it is opened: whoever can rename the folders above it may
// then move it away and put another in its place, so everything afterwards goes through the
// folder held open, never through its path.
TEST_F(PrivateFolderTest, KeepsToTheFolderItOpened) {
    std::string problem;
    ASSERT_TRUE(held->replace("kept", "mine", Durability::unsynced, &problem)) << problem;
    fs::rename(root, root + "-moved");
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    std::ofstream(root + "/planted") << "theirs";

    EXPECT_EQ(held->read("planted", 100).status, PrivateFolder::Reading::Status::missing);
    EXPECT_EQ(held->read("kept", 100).text, "mine");
    ASSERT_TRUE(held->replace("written", "mine", Durability::unsynced, &problem)) << problem;
    ASSERT_TRUE(held->folder("inner", &problem)) << problem;
    const std::set<std::string> movedAway{"kept", "written", "inner"};
    const auto names = held->names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), movedAway);
    EXPECT_EQ(namesIn(root + "-moved"), movedAway);
    EXPECT_EQ(namesIn(root), std::set<std::string>{"planted"});
}

TEST_F(PrivateFolderTest, ReadsAndReplacesFilesWithoutFollowingLinks) {
    using Status = PrivateFolder::Reading::Status;
    const auto readFile = [](const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::string problem;
    EXPECT_EQ(held->read("index.json", 100).status, Status::missing);
    ASSERT_TRUE(held->replace("index.json", "first", Durability::synced, &problem)) << problem;
    ASSERT_TRUE(held->replace("index.json", "second", Durability::synced, &problem)) << problem;
    const auto reading = held->read("index.json", 100);
    EXPECT_EQ(reading.status, Status::read);
    EXPECT_EQ(reading.text, "second");
    EXPECT_EQ(held->read("index.json", 5).status, Status::refused); // beyond the limit

    std::ofstream(root + "/outside.json") << "keep";
    fs::create_symlink(root + "/outside.json", root + "/linked.json");
    EXPECT_EQ(held->read("linked.json", 100).status, Status::refused);
    ASSERT_TRUE(held->replace("linked.json", "new", Durability::synced, &problem)) << problem;
    EXPECT_FALSE(fs::is_symlink(root + "/linked.json"));
    EXPECT_EQ(readFile(root + "/linked.json"), "new");
    EXPECT_EQ(readFile(root + "/outside.json"), "keep");

    // Nothing is left beside the files, and what is written is this user's alone.
    EXPECT_EQ(namesIn(root), (std::set<std::string>{"index.json", "linked.json", "outside.json"}));
    EXPECT_EQ(modeOf(root + "/index.json"), 0600u);
}

} // namespace
} // namespace platform::runtime
