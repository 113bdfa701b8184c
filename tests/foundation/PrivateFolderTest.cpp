/*
 * Checks PrivateFolder against a real temporary folder. Opening refuses folders that the group or
 * others can reach, links and plain files. Subfolders are made with mode 0700. Reads refuse links
 * and files over their byte limit. Replacing a file, or a link to one, writes a 0600 file in its
 * place without touching the link's target or leaving anything beside it.
 */
#include "foundation/PrivateFolder.hpp"

#include "TemporaryFolder.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kelvara {
namespace {

using testing::readFile;
using Status = PrivateFolder::Reading::Status;

class PrivateFolderTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    FilePath root{folder.path()};

    // The temporary folder is narrowed to 0700 so that the root itself opens in every test.
    void SetUp() override { chmod(folder.path().c_str(), 0700); }
};

TEST_F(PrivateFolderTest, RefusesWhatIsNotAFolderOfThisUsersAlone) {
    FilePath::directory(folder / "shared");
    chmod((folder / "shared").c_str(), 0775);
    FilePath::directory(folder / "readable");
    chmod((folder / "readable").c_str(), 0755);
    FilePath::directory(folder / "inner");
    std::filesystem::create_directory_symlink(folder / "inner", folder / "link");
    folder.write("file", "");
    const struct Case {
        std::string name, problem;
    } cases[] = {
        {"missing", "missing cannot be opened: No such file or directory"},
        {"shared", "shared is not private to this user"},
        {"readable", "readable is not private to this user"},
        {"link", "link is not a folder itself"},
        {"file", "file is not a folder itself"},
    };
    std::string problem;
    const auto opened = PrivateFolder::open(root, &problem);
    ASSERT_TRUE(opened) << problem;
    for (const auto& c : cases) {
        const auto expected = (root / c.problem).string();
        problem.clear();
        EXPECT_FALSE(PrivateFolder::open(root / c.name, &problem)) << c.name;
        // Only the start is compared, so the message may go on past the expected text.
        EXPECT_EQ(problem.substr(0, expected.size()), expected);
        if (c.name != "missing") { // a missing one is made
            problem.clear();
            EXPECT_FALSE(opened->folder(c.name, &problem)) << c.name;
            EXPECT_EQ(problem.substr(0, expected.size()), expected);
        }
    }
    // folder makes this missing subfolder, and the lstat checks that it was made with mode 0700.
    const auto made = opened->folder("made", &problem);
    ASSERT_TRUE(made) << problem;
    struct stat info {};
    ASSERT_EQ(lstat((folder / "made").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(PrivateFolderTest, ReadsAndReplacesFilesWithoutFollowingLinks) {
    std::string problem;
    const auto opened = PrivateFolder::open(root, &problem);
    ASSERT_TRUE(opened) << problem;
    EXPECT_EQ(opened->read("index.json", 100).status, Status::missing);
    ASSERT_TRUE(opened->replace("index.json", "first", &problem)) << problem;
    ASSERT_TRUE(opened->replace("index.json", "second", &problem)) << problem;
    const auto reading = opened->read("index.json", 100);
    EXPECT_EQ(reading.status, Status::read);
    EXPECT_EQ(reading.text, "second");
    // "second" is six bytes, over the limit of 5, so the read is refused rather than cut short.
    EXPECT_EQ(opened->read("index.json", 5).status, Status::refused); // beyond the limit

    const auto outside = folder.write("outside.json", "keep");
    std::filesystem::create_symlink(outside, folder / "linked.json");
    EXPECT_EQ(opened->read("linked.json", 100).status, Status::refused);
    // replace puts a regular file where the link was: the link is gone, the new text stands in its
    // place and outside.json still holds "keep".
    ASSERT_TRUE(opened->replace("linked.json", "new", &problem)) << problem;
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "linked.json"));
    EXPECT_EQ(readFile(folder / "linked.json"), "new");
    EXPECT_EQ(readFile(outside), "keep");

    // Nothing is left beside the files, and what is written is this user's alone.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"index.json", "linked.json", "outside.json"}));
    struct stat info {};
    ASSERT_EQ(lstat((folder / "index.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
} // namespace kelvara
