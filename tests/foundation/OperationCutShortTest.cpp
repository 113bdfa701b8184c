#include "FileOperationsFixture.hpp"
#include "platform/runtime/AsideItem.hpp"
#include "platform/runtime/RenameKeeping.hpp"
#include "tests/support/LoggedTexts.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>

namespace kelvara {
namespace {

using platform::runtime::AsideStep;
using platform::runtime::RenameStep;
using platform::runtime::testing::abandonedWrite;
using platform::runtime::testing::endedAt;
using platform::runtime::testing::namesIn;
using testing::readFile;

class OperationCutShortTest : public FileOperationsFixture {
protected:
    FilePath home = FilePath::directory(folder / "home");
    FilePath notes = home / "notes.txt";

    void SetUp() override {
        FileOperationsFixture::SetUp();
        std::ofstream(notes.string()) << "notes";
    }
};

// A move backup cut short while the file lay aside hides nothing: the next operation on that
// name puts the file back at its path; where another file took the path meanwhile, the file
// stays aside, whole, and the log says where it lies.
TEST_F(OperationCutShortTest, AFileLeftAsideComesBackWithTheNextOperationOnItsName) {
    const auto moveBackup = [&] { backup(notes, true, BackupOperation::move); };
    ASSERT_TRUE(endedAt(TransferStep::sourceTakenOff, moveBackup));
    EXPECT_FALSE(notes.exists());
    EXPECT_FALSE(restore(notes)); // the file came back, and stands in the restore's way
    EXPECT_EQ(namesIn(home.string()), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(readFile(notes.string()), "notes");

    ASSERT_TRUE(endedAt(TransferStep::sourceTakenOff, moveBackup));
    std::ofstream(notes.string()) << "saved meanwhile";
    const auto lies = asideIn(home, "notes.txt");
    ASSERT_EQ(lies.size(), 1u);
    EXPECT_EQ(copy(notes, FilePath(folder / "copy.txt")), FilePath(folder / "copy.txt"));
    const auto texts = testsupport::loggedTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return text.find("it lies at " + lies.front().string()) != std::string::npos;
    }));
    EXPECT_EQ(readFile(lies.front().string()), "notes");
    EXPECT_EQ(readFile(notes.string()), "saved meanwhile");
}

// What operations cut short left beside a name goes with the next operation on that name: a
// copy's file that a keeping rename without the system's own took aside; the rest of a folder
// moved to another file system, cut short while it was removed; a backup that a restore from
// another file system took aside. Nothing is lost, and nothing stays beside.
TEST_F(OperationCutShortTest, WhatOperationsCutShortLeftGoesWithTheNextOneOnTheName) {
    const auto copied = FilePath(folder / "copy.txt");
    ASSERT_TRUE(endedAt(
        RenameStep::takenAside, [&] { copy(notes, copied); }, EINVAL));
    EXPECT_EQ(namesIn(folder.path()).size(), 3u); // home, backups and what was left
    EXPECT_EQ(copy(notes, copied), copied);
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"home", "backups", "copy.txt"}));

    const auto across = [&](const FilePath& other) {
        FilePath::directory((home / "album/inner").string());
        std::ofstream((home / "album/inner/a.jpg").string()) << "a";
        ASSERT_TRUE(endedAt(AsideStep::removing, [&] { move(home / "album", other); }));
        EXPECT_EQ(namesIn(home.string()).size(), 2u); // notes.txt and what was left
        EXPECT_EQ(move(other / "album", home), home / "album");
        EXPECT_EQ(treeOf(home.string()),
                  (std::vector<std::string>{"album/", "album/inner/", "album/inner/a.jpg a",
                                            "notes.txt notes"}));

        FilePath::setBackups(privateFolder(other / "backups"));
        ASSERT_TRUE(backup(notes));
        std::ofstream(notes.string()) << "edited";
        ASSERT_TRUE(endedAt(TransferStep::sourceTakenOff, [&] { restore(notes, true); }));
        EXPECT_EQ(restore(notes, true), notes);
        EXPECT_EQ(readFile(notes.string()), "notes");
        EXPECT_EQ(namesIn((other / "backups").string()), std::set<std::string>{".backup-index"});
        EXPECT_EQ(namesIn(home.string()), (std::set<std::string>{"album", "notes.txt"}));
    };
    if (!onAnotherFileSystem(across)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// What an operation cut short left aside on a name is back before the next operation decides
// anything on it: a folder that lay aside is a folder again, and a forced copy or move of a file
// to its name goes into it, never in place of it.
TEST_F(OperationCutShortTest, AFolderLeftAsideIsAFolderAgainBeforeAnythingIsDecided) {
    const auto album = home / "album";
    for (const auto& c : copyAndMove) {
        FilePath::directory(album.string());
        std::ofstream((album / "a.jpg").string()) << "a";
        ASSERT_TRUE(endedAt(
            RenameStep::takenAside, [&] { move(album, FilePath(folder / "photos")); }, EINVAL))
            << c.what;
        ASSERT_FALSE(album.exists()) << c.what;
        EXPECT_EQ(c.transfer(notes, album, true), album / "notes.txt") << c.what;
        EXPECT_EQ(treeOf(album.string()), (std::vector<std::string>{"a.jpg a", "notes.txt notes"}))
            << c.what;
        rm(album);
        std::ofstream(notes.string()) << "notes";
    }
}

// A copy or backup clears only what this library's own writes to that very name left: another
// program's temporary of the same pattern stays (rsync's ".<name>.XXXXXX", unlocked), and so
// does what a write to a long sibling left, though the two names share all that fits beside
// them.
TEST_F(OperationCutShortTest, OnlyTheNamesOwnLeftoversGo) {
    const std::string shared(240, 's');
    const auto one = home / (shared + "-one"), sibling = home / (shared + "-two");
    std::ofstream(one.string()) << "one";
    const auto rsyncs = home / ".notes.txt.Ab12Cd";
    std::ofstream(rsyncs.string()) << "rsync's";
    const auto left = abandonedWrite(home.string(), one.name());
    const auto siblings = abandonedWrite(home.string(), sibling.name());
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(siblings.empty());
    ASSERT_TRUE(backup(notes));
    EXPECT_EQ(copy(notes, one, true), one);
    EXPECT_EQ(namesIn(home.string()),
              (std::set<std::string>{"notes.txt", one.name(), rsyncs.name(), siblings}));
}

} // namespace
} // namespace kelvara
