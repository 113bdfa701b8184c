#include "platform/runtime/AsideItem.hpp"

#include "tests/platform/runtime/AbandonedWrite.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;

// What stands at a path: "file:<content>", "folder:<names>", "link:<target>" or "".
std::string itemAt(const fs::path& path) {
    const auto status = fs::symlink_status(path);
    if (fs::is_symlink(status)) {
        return "link:" + fs::read_symlink(path).string();
    }
    if (fs::is_directory(status)) {
        std::string names;
        for (const auto& name : namesIn(path)) {
            names += name + ";";
        }
        return "folder:" + names;
    }
    if (!fs::exists(status)) {
        return "";
    }
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return "file:" + text.str();
}

class AsideItemTest : public ::testing::TestWithParam<bool> {
protected:
    fs::path folder = fs::temp_directory_path() / ("aside-item-" + std::to_string(::getpid()));

    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directory(folder);
        answerAsWithoutKeepingRenames(GetParam());
    }
    void TearDown() override {
        answerAsWithoutKeepingRenames(false);
        fs::remove_all(folder);
    }
    void make(const std::string& what, const std::string& name) {
        const auto path = folder / name;
        if (what == "file") {
            std::ofstream(path) << name;
        } else if (what == "folder") {
            fs::create_directory(path);
            std::ofstream(path / "inside") << "inside";
        } else if (what == "empty folder") {
            fs::create_directory(path);
        } else if (what == "link") {
            fs::create_symlink("elsewhere", path);
        }
    }
};

// A keeping rename moves every kind of item to a free name, and to a name where anything stands
// it moves nothing: both stay as they were. So it does on a file system without such a rename
// too, where it goes another way.
TEST_P(AsideItemTest, AKeepingRenameMovesOnlyToAFreeName) {
    const struct Case {
        std::string item, atTarget;
    } cases[] = {
        {"file", ""},
        {"folder", ""},
        {"link", ""},
        {"file", "file"},
        {"folder", "empty folder"},
        {"folder", "file"},
        {"file", "folder"},
        {"link", "file"},
    };
    for (const auto& c : cases) {
        const auto what = c.item + " onto " + (c.atTarget.empty() ? "nothing" : c.atTarget);
        make(c.item, "from");
        make(c.atTarget, "to");
        const auto from = itemAt(folder / "from"), to = itemAt(folder / "to");
        const bool moved = renameKeeping(AT_FDCWD, folder / "from", AT_FDCWD, folder / "to");
        const int error = errno;
        EXPECT_EQ(moved, c.atTarget.empty()) << what;
        if (moved) {
            EXPECT_EQ(itemAt(folder / "to"), from) << what;
            EXPECT_EQ(namesIn(folder), std::set<std::string>{"to"}) << what;
        } else {
            EXPECT_EQ(error, EEXIST) << what;
            EXPECT_EQ(itemAt(folder / "from"), from) << what;
            EXPECT_EQ(itemAt(folder / "to"), to) << what;
            EXPECT_EQ(namesIn(folder), (std::set<std::string>{"from", "to"})) << what;
        }
        fs::remove_all(folder / "from");
        fs::remove_all(folder / "to");
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, AsideItemTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "WithoutKeepingRenames" : "WithKeepingRenames";
                         });

} // namespace
} // namespace platform::runtime
