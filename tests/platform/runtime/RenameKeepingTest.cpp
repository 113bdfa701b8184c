#include "platform/runtime/RenameKeeping.hpp"

#include "platform/runtime/AsideName.hpp"
#include "platform/runtime/StepHook.hpp"
#include "tests/platform/runtime/AbandonedWrite.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace platform::runtime {
namespace {

namespace fs = std::filesystem;
using testing::contentOf;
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
    return fs::exists(status) ? "file:" + contentOf(path) : "";
}

// A folder of the test's own, where items of each kind are made.
class RenameFolderTest : public testing::HeldFolderTest {
protected:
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

// The same on a file system with keeping and exchanging renames, or answering as one without
// them (NFS), where renames go another way.
class RenameKeepingTest : public RenameFolderTest, public ::testing::WithParamInterface<bool> {
protected:
    std::optional<StepHook<RenameStep>> without;

    void SetUp() override {
        RenameFolderTest::SetUp();
        if (GetParam()) {
            without.emplace(
                [](RenameStep step) { return step == RenameStep::takenAside ? 0 : EINVAL; });
        }
    }
};

// A keeping rename moves every kind of item to a free name, and to a name where anything stands
// it moves nothing: both stay as they were. So it does on a file system without such a rename
// too, where it goes another way.
TEST_P(RenameKeepingTest, AKeepingRenameMovesOnlyToAFreeName) {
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
        const auto renamed = renameKeeping(AT_FDCWD, folder / "from", AT_FDCWD, folder / "to");
        const bool moved = bool(renamed);
        const int error = renamed.error;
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

// A keeping rename that goes another way (the file system has none of its own) takes its item
// aside; when something takes the item's name meanwhile and something stands at the target, the
// item can go neither way: it stays aside, whole, and the answer says where.
TEST_F(RenameFolderTest, AnItemThatCanGoNeitherWayIsKeptWhereTheAnswerSays) {
    make("file", "from");
    make("file", "to");
    const StepHook<RenameStep> hook([&](RenameStep step) {
        if (step == RenameStep::takenAside) {
            std::ofstream(folder / "from") << "another";
            return 0;
        }
        return EINVAL;
    });
    const auto renamed = renameKeeping(AT_FDCWD, folder / "from", AT_FDCWD, folder / "to");
    EXPECT_EQ(renamed.error, EEXIST);
    ASSERT_FALSE(renamed.itemKeptAt.empty());
    EXPECT_EQ(itemAt(renamed.itemKeptAt), "file:from");
    EXPECT_EQ(fs::path(renamed.itemKeptAt).parent_path().parent_path(), folder);
    EXPECT_EQ(besideKind(fs::path(renamed.itemKeptAt).parent_path().filename().string(), "from"),
              Beside::aside);
    EXPECT_EQ(itemAt(folder / "from"), "file:another");
    EXPECT_EQ(itemAt(folder / "to"), "file:to");
}

// A made item exchanged with what stood at its target removes only that old item: another process
// that moves it off the name the item left and puts a folder of the user's there (with a file,
// and a read-only folder) before the removal keeps that folder whole; the old one goes all the
// same.
TEST_F(RenameFolderTest, AnExchangeRemovesOnlyTheOldItemItHeld) {
    make("file", "from");
    make("folder", "to");
    make("folder", "mine");
    make("folder", "mine/sealed");
    fs::permissions(folder / "mine/sealed", fs::perms(0555));
    const StepHook<RenameStep> meanwhile([&](RenameStep step) {
        if (step == RenameStep::exchanged) {
            fs::rename(folder / "from", folder / "moved");
            fs::rename(folder / "mine", folder / "from");
        }
        return 0;
    });
    const auto renamed =
        renameReplacing(AT_FDCWD, folder / "from", AT_FDCWD, folder / "to", Origin::made);
    EXPECT_TRUE(renamed) << std::strerror(renamed.error);
    EXPECT_EQ(itemAt(folder / "to"), "file:from");
    EXPECT_EQ(itemAt(folder / "from"), "folder:inside;sealed;");
    EXPECT_EQ(itemAt(folder / "from/sealed"), "folder:inside;");
    EXPECT_EQ(itemAt(folder / "moved"), "folder:");
    fs::permissions(folder / "from/sealed", fs::perms::owner_all);
}

// A replacing rename puts every kind of item in place of every kind of item, a folder with all
// it holds included, in one step or with the old one aside meanwhile; nothing of the old one,
// nor anything beside it, stays.
TEST_P(RenameKeepingTest, AReplacingRenamePutsAnyItemInPlaceOfAny) {
    for (const auto origin : {Origin::made, Origin::existing}) {
        for (const auto* item : {"file", "folder", "link"}) {
            for (const auto* atTarget : {"", "file", "empty folder", "folder", "link"}) {
                const auto what = std::string(item) + " onto " +
                                  (*atTarget ? atTarget : "nothing") +
                                  (origin == Origin::made ? ", made" : ", existing");
                make(item, "from");
                make(atTarget, "to");
                const auto from = itemAt(folder / "from");
                const auto renamed =
                    renameReplacing(AT_FDCWD, folder / "from", AT_FDCWD, folder / "to", origin);
                EXPECT_TRUE(renamed) << what << ": " << std::strerror(renamed.error);
                EXPECT_EQ(itemAt(folder / "to"), from) << what;
                EXPECT_EQ(namesIn(folder), std::set<std::string>{"to"}) << what;
                fs::remove_all(folder / "to");
            }
        }
    }
}

// A replacing rename whose item is missing fails and leaves what stands at the target.
TEST_P(RenameKeepingTest, AReplacingRenameWithoutItsItemLeavesTheTarget) {
    make("folder", "to");
    const auto renamed =
        renameReplacing(AT_FDCWD, folder / "from", AT_FDCWD, folder / "to", Origin::existing);
    EXPECT_EQ(renamed.error, ENOENT);
    EXPECT_EQ(itemAt(folder / "to"), "folder:inside;");
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"to"});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, RenameKeepingTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "WithoutKeepingRenames" : "WithKeepingRenames";
                         });

} // namespace
} // namespace platform::runtime
