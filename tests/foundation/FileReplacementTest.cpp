#include "FileOperationsFixture.hpp"
#include "platform/runtime/AsideItem.hpp"
#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/RenameKeeping.hpp"
#include "platform/runtime/StepHook.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara {
namespace {

using platform::runtime::AsideStep;
using platform::runtime::RemovalStep;
using platform::runtime::RenameStep;
using platform::runtime::StepHook;
using platform::runtime::testing::namesIn;
using testing::readFile;

class FileReplacementTest : public FileOperationsFixture {};

// A file, or a folder holding one, of that content at the path.
void make(const FilePath& path, bool folder, const std::string& content) {
    if (folder) {
        FilePath::directory(path.string());
        std::ofstream((path / "a.jpg").string()) << content;
    } else {
        std::ofstream(path.string()) << content;
    }
}

// What `make` puts at a path, as `heldAt` reads it back.
std::vector<std::string> made(bool folder, const std::string& content) {
    return {folder ? "a.jpg " + content : content};
}

// What the item at the path holds: a folder's tree, or a file's content.
std::vector<std::string> heldAt(const FilePath& path) {
    return path.isDirectory() ? treeOf(path.string()) : std::vector{readFile(path.string())};
}

// Fails every copy once it is written, as a full disk or a read error would.
int failCopies(TransferStep step) {
    return step == TransferStep::copyWritten ? EIO : 0;
}

// Has the second folder that removals list from now on refuse to be emptied, as a read-only
// folder refuses a user who is not root.
StepHook<RemovalStep>::Action secondFolderStays() {
    return [listed = std::make_shared<int>(0)](RemovalStep) { return ++*listed == 2 ? EACCES : 0; };
}

// Puts at the target a folder whose inner folder cannot be removed, has the transfer replace it,
// and expects the transfer to fail saying where the rest of the old folder lies aside beside the
// target, and then what `further` says.
void expectTheRestNamed(const FilePath& target, const std::function<void()>& transfer,
                        const std::string& further = {}) {
    make(target, true, "old");
    make(target / "inner", true, "old");
    try {
        const StepHook<RemovalStep> unremovable(secondFolderStays()); // the old inner one
        transfer();
        ADD_FAILURE() << "it said nothing of what stayed";
    } catch (const std::filesystem::filesystem_error& error) {
        const std::string said = error.what();
        EXPECT_EQ(error.code(), std::errc::directory_not_empty) << said;
        const auto rest = asideIn(target.dir(), target.name());
        ASSERT_EQ(rest.size(), 1u) << said;
        EXPECT_NE(said.find("kept at " + rest.front().string() + further), std::string::npos)
            << said;
        EXPECT_EQ(treeOf(rest.front().string()),
                  (std::vector<std::string>{"inner/", "inner/a.jpg old"}))
            << said;
    }
}

// A forced backup that cannot make a whole new copy leaves the backup it would have replaced as
// it was: when the original is gone (under a plain name or its content's), and when the copy
// fails in its course.
TEST_F(FileReplacementTest, AForcedBackupThatFailsKeepsTheBackupItWouldReplace) {
    const struct Case {
        const char* name;
        bool folder, originalGone;
    } cases[] = {
        {"Makefile", false, true},  {"notes.txt", false, true}, {"album", true, true},
        {"Makefile", false, false}, {"album", true, false},
    };
    for (const auto& c : cases) {
        const auto what = std::string(c.name) + (c.originalGone ? ", gone" : ", its copy failing");
        emptyBackups();
        const auto path = FilePath(folder / c.name);
        make(path, c.folder, "backed up");
        ASSERT_TRUE(backup(path)) << what;
        const auto before = treeOf(backups.string());
        std::optional<StepHook<TransferStep>> failing;
        if (c.originalGone) {
            rm(path);
        } else {
            failing.emplace(failCopies);
        }
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(backup(path, true)) << what;
        EXPECT_TRUE(::testing::internal::GetCapturedStdout().starts_with("Backup error ")) << what;
        EXPECT_EQ(treeOf(backups.string()), before) << what;
        rm(path);
    }
}

// With `force`, what stands in a copy's or move's way, a folder with all it holds too, gives way
// only to a whole new item: a copy that fails leaves it as it was, and one that goes through
// leaves nothing of it, nor anything beside it.
TEST_F(FileReplacementTest, AForcedCopyOrMoveReplacesOnlyWithAWholeItem) {
    const struct Case {
        const char* what;
        Transfer transfer;
        bool across, folder, fails;
    } cases[] = {
        {"copy a file", copy, false, false, false},
        {"copy a folder", copy, false, true, false},
        {"copy a file, failing", copy, false, false, true},
        {"copy a folder, failing", copy, false, true, true},
        {"move a file", move, false, false, false},
        {"move a folder", move, false, true, false},
        {"move a file across", move, true, false, false},
        {"move a folder across", move, true, true, false},
        {"move a file across, failing", move, true, false, true},
        {"move a folder across, failing", move, true, true, true},
    };
    const auto home = FilePath::directory(folder / "home");
    const auto replace = [&](const FilePath& other) {
        for (const auto& c : cases) {
            const auto there = c.across ? other : FilePath::directory(folder / "there");
            const auto source = home / "item", target = there / "item";
            make(source, c.folder, "new");
            FilePath::directory(target.string());
            std::ofstream((target / "old.jpg").string()) << "old";
            const auto sourceTree = treeOf(home.string()), targetTree = treeOf(there.string());
            std::optional<StepHook<TransferStep>> failing;
            if (c.fails) {
                failing.emplace(failCopies);
            }
            bool done = true;
            try {
                EXPECT_EQ(c.transfer(source, there, true), target) << c.what;
            } catch (const std::filesystem::filesystem_error& error) {
                done = false;
                EXPECT_EQ(error.code().value(), EIO) << c.what << ": " << error.what();
            }
            EXPECT_EQ(done, !c.fails) << c.what;
            if (c.fails) {
                EXPECT_EQ(treeOf(there.string()), targetTree) << c.what;
                EXPECT_EQ(treeOf(home.string()), sourceTree) << c.what;
            } else {
                EXPECT_EQ(heldAt(target), made(c.folder, "new")) << c.what;
                EXPECT_EQ(namesIn(there.string()), std::set<std::string>{"item"}) << c.what;
                EXPECT_EQ(source.exists(), c.transfer == copy) << c.what;
            }
            rm(source);
            rm(target);
        }
    };
    if (!onAnotherFileSystem(replace)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// A folder copied, or moved to another file system, is made beside its target and put there in
// one step: a folder another process makes at the target meanwhile makes it fail and stays as
// that process made it, never merged with the copy; the source stays whole; nothing is left
// beside either, though the copy holds a read-only folder that a user who is not root could not
// empty.
TEST_F(FileReplacementTest, AFolderNeverGoesIntoOneMadeAtItsTargetMeanwhile) {
    const struct Case {
        const char* what;
        Transfer transfer;
        bool across;
    } cases[] = {
        {"copy", copy, false},
        {"copy across", copy, true},
        {"move across", move, true},
    };
    const auto home = FilePath::directory(folder / "home");
    const auto album = home / "album";
    const auto race = [&](const FilePath& other) {
        for (const auto& c : cases) {
            const auto there = c.across ? other : FilePath::directory(folder / "there");
            make(album, true, "ours");
            make(album / "inner", true, "ours");
            ASSERT_EQ(::chmod((album / "inner").string().c_str(), 0500), 0);
            const auto theirs = there / "album";
            const StepHook<TransferStep> meanwhile([&](TransferStep step) {
                if (step == TransferStep::copyWritten) {
                    make(theirs, true, "theirs");
                }
                return 0;
            });
            try {
                c.transfer(album, there, false);
                ADD_FAILURE() << c.what << " went into the folder made meanwhile";
            } catch (const std::filesystem::filesystem_error& error) {
                EXPECT_EQ(error.code(), std::errc::file_exists) << c.what;
            }
            EXPECT_EQ(treeOf(theirs.string()), std::vector<std::string>{"a.jpg theirs"}) << c.what;
            EXPECT_EQ(namesIn(there.string()), std::set<std::string>{"album"}) << c.what;
            EXPECT_EQ(treeOf(home.string()),
                      (std::vector<std::string>{"album/", "album/a.jpg ours", "album/inner/",
                                                "album/inner/a.jpg ours"}))
                << c.what;
            ::chmod((album / "inner").string().c_str(), 0700);
            rm(album);
            rm(theirs);
        }
    };
    if (!onAnotherFileSystem(race)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// A folder is copied as it stands, on its own file system or to another: its files and folders
// with their permission bits, a link as a link.
TEST_F(FileReplacementTest, AFolderIsCopiedAsItStands) {
    const auto stateOf = [](const FilePath& root) {
        std::vector<std::string> state;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.string())) {
            struct stat info {};
            ::lstat(entry.path().c_str(), &info);
            state.push_back(entry.path().lexically_relative(root.string()).string() + " " +
                            std::to_string(info.st_mode & 07777) +
                            (entry.is_symlink()
                                 ? " -> " + std::filesystem::read_symlink(entry).string()
                             : entry.is_regular_file() ? " " + readFile(entry.path())
                                                       : ""));
        }
        std::sort(state.begin(), state.end());
        return state;
    };
    const auto album = FilePath::directory(folder / "album");
    FilePath::directory(folder / "album/inner");
    write("album/a.jpg", "a");
    write("album/inner/b.jpg", "b");
    std::filesystem::create_symlink("a.jpg", (album / "cover").string());
    std::filesystem::create_symlink("nowhere", (album / "inner/lost").string());
    for (const auto& [path, mode] : {std::pair{"album", 0750},
                                     {"album/a.jpg", 0640},
                                     {"album/inner", 0500},
                                     {"album/inner/b.jpg", 0600}}) {
        ASSERT_EQ(::chmod((folder / path).c_str(), mode), 0);
    }
    const auto original = stateOf(album);
    const auto copied = copy(album, FilePath(folder / "copied"));
    EXPECT_EQ(stateOf(copied), original);
    std::vector<std::string> unremovable; // what only root may take out of the read-only folder
    std::copy_if(original.begin(), original.end(), std::back_inserter(unremovable),
                 [](const std::string& entry) { return entry.starts_with("inner"); });
    // Read-only folders go only with their permission given back, whoever runs the test.
    const auto writable = [](const FilePath& root) {
        ::chmod((root / "inner").string().c_str(), 0700);
    };
    const auto across = [&](const FilePath& other) {
        try {
            EXPECT_EQ(move(album, other), other / "album");
            EXPECT_FALSE(album.exists());
        } catch (const std::filesystem::filesystem_error& error) {
            // Another user than root cannot empty the read-only folder: the move says so, and
            // what it holds stays at the source's path.
            EXPECT_NE(::geteuid(), 0u) << error.what();
            EXPECT_EQ(error.code(), std::errc::permission_denied) << error.what();
            EXPECT_EQ(stateOf(album), unremovable);
            writable(album);
        }
        EXPECT_EQ(stateOf(other / "album"), original);
        writable(other / "album");
    };
    const bool ran = onAnotherFileSystem(across);
    writable(copied);
    if (!ran) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// A move to another file system whose source cannot be wholly removed once its copy is in place
// hides nothing: what is left of it goes back to the source's path, or stays aside where another
// item took the path meanwhile, and the error says that the item was moved and where the rest is.
TEST_F(FileReplacementTest, AMoveAcrossLeavesWhatItCannotRemoveInSight) {
    const struct Case {
        const char* what;
        bool pathTaken;
    } cases[] = {{"its path free", false}, {"its path taken meanwhile", true}};
    const auto home = FilePath::directory(folder / "home");
    const auto album = home / "album";
    const auto across = [&](const FilePath& other) {
        for (const auto& c : cases) {
            make(album, true, "a");
            make(album / "inner", true, "b");
            std::optional<StepHook<RemovalStep>> unremovable;
            const StepHook<TransferStep> meanwhile([&](TransferStep step) {
                if (step == TransferStep::sourceTakenOff) {
                    unremovable.emplace(secondFolderStays()); // the inner one
                    if (c.pathTaken) {
                        std::ofstream(album.string()) << "theirs";
                    }
                }
                return 0;
            });
            try {
                move(album, other);
                ADD_FAILURE() << c.what << ": the move said nothing of what stayed";
            } catch (const std::filesystem::filesystem_error& error) {
                const std::string said = error.what();
                EXPECT_EQ(error.code(), std::errc::permission_denied) << c.what;
                EXPECT_NE(said.find("moved to " + (other / "album").string()), std::string::npos)
                    << said;
                const auto rest = c.pathTaken ? asideIn(home, "album") : std::vector{album};
                ASSERT_EQ(rest.size(), 1u) << c.what;
                EXPECT_NE(said.find("stays at " + rest.front().string()), std::string::npos)
                    << said;
                EXPECT_EQ(treeOf(rest.front().string()),
                          (std::vector<std::string>{"inner/", "inner/a.jpg b"}))
                    << c.what;
            }
            EXPECT_EQ(treeOf((other / "album").string()),
                      (std::vector<std::string>{"a.jpg a", "inner/", "inner/a.jpg b"}))
                << c.what;
            EXPECT_EQ(namesIn(home.string()).size(), c.pathTaken ? 2u : 1u) << c.what;
            rm(home);
            FilePath::directory(home.string());
            rm(other / "album");
        }
    };
    if (!onAnotherFileSystem(across)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// A forced copy or move of a file or a folder whose item is in place, but where what stood at
// the target cannot be wholly removed, says so: what is left of the old item lies aside beside
// the target, where the error says, not in scrap that no clearing could empty either.
TEST_F(FileReplacementTest, WhatStoodAtTheTargetAndCannotGoIsNamed) {
    const auto home = FilePath::directory(folder / "home");
    const auto there = FilePath::directory(folder / "there");
    const auto source = home / "album", target = there / "album";
    for (const bool folderCopied : {true, false}) {
        for (const auto& c : copyAndMove) {
            const auto what = std::string(c.what) + (folderCopied ? " a folder" : " a file");
            SCOPED_TRACE(what);
            make(source, folderCopied, "new");
            expectTheRestNamed(target, [&] { c.transfer(source, there, true); });
            EXPECT_EQ(heldAt(target), made(folderCopied, "new"));
            EXPECT_EQ(namesIn(there.string()).size(), 2u); // the item and the rest aside
            EXPECT_EQ(source.exists(), c.transfer == copy);
            rm(source);
            rm(there);
            FilePath::directory(there.string());
        }
    }
}

// Fails every removal from the second folder it lists on, as read-only folders refuse a user who
// is not root, and the taking aside of what stays, as a folder this user may not write would.
struct NothingMoreGoes {
    StepHook<RemovalStep> removal{
        [listed = std::make_shared<int>(0)](RemovalStep) { return ++*listed >= 2 ? EACCES : 0; }};
    StepHook<AsideStep> taking{
        [](AsideStep step) { return step == AsideStep::taking ? EACCES : 0; }};
};

// A forced copy whose item is in place, but where what stood at the target can neither be
// wholly removed nor taken aside, says where it stays: where the new item lay before it took its
// place.
TEST_F(FileReplacementTest, WhatStoodAtTheTargetAndCannotEvenBeTakenAsideIsNamed) {
    const auto home = FilePath::directory(folder / "home");
    const auto there = FilePath::directory(folder / "there");
    const auto source = home / "album", target = there / "album";
    for (const bool folderCopied : {true, false}) {
        const auto what = folderCopied ? "a folder" : "a file";
        make(source, folderCopied, "new");
        make(target, true, "old");
        make(target / "inner", true, "old");
        try {
            const NothingMoreGoes stays;
            copy(source, there, true);
            ADD_FAILURE() << what << ": said nothing of what stayed";
        } catch (const std::filesystem::filesystem_error& error) {
            const std::string said = error.what();
            EXPECT_EQ(error.code(), std::errc::directory_not_empty) << said;
            // A folder's copy lay in a scrap folder beside the target, a file's copy beside it.
            std::vector<FilePath> rest;
            for (const auto& entry : namesIn(there.string())) {
                if (platform::runtime::besideKind(entry, "album")) {
                    rest.push_back(folderCopied ? there / entry / "album" : there / entry);
                }
            }
            ASSERT_EQ(rest.size(), 1u) << said;
            EXPECT_NE(said.find("kept at " + rest.front().string()), std::string::npos) << said;
            EXPECT_EQ(treeOf(rest.front().string()),
                      (std::vector<std::string>{"inner/", "inner/a.jpg old"}))
                << said;
        }
        EXPECT_EQ(heldAt(target), made(folderCopied, "new")) << what;
        rm(source);
        rm(there);
        FilePath::directory(there.string());
    }
}

// A move on one file system that cannot put its item in place keeps both: where the placing step
// fails once what stood at the target lies aside, that goes back; where other items take the
// names meanwhile, an item that can go neither way stays aside, and the error names it with its
// full path.
TEST_F(FileReplacementTest, AMoveThatCannotPlaceItsItemKeepsBothOrSaysWhereTheyLie) {
    enum class Meanwhile { placingFails, targetTaken, bothNamesTaken };
    const struct Case {
        const char* what;
        Meanwhile meanwhile;
        bool force;
        int error;
        const char* kept; // the folder beside whose name an item lies, with what its file holds
        const char* says;
    } cases[] = {
        {"its placing failing once the old one is aside", Meanwhile::placingFails, true, EIO,
         nullptr, nullptr},
        {"the target taken meanwhile", Meanwhile::targetTaken, true, EEXIST, "there",
         "move: another item took the target's place meanwhile, and what stood there is kept at "},
        {"both names taken, without keeping renames", Meanwhile::bothNamesTaken, false, EEXIST,
         "home", "move: another item took its name meanwhile, and it is kept at "},
    };
    const auto home = FilePath::directory(folder / "home");
    const auto there = FilePath::directory(folder / "there");
    const auto source = home / "album", target = there / "album";
    for (const auto& c : cases) {
        make(source, true, "home");
        if (c.force) {
            make(target, true, "there");
        }
        const auto before = treeOf(folder.path());
        int keeping = 0;
        const StepHook<RenameStep> hook([&](RenameStep step) {
            const bool first = step == RenameStep::keeping && ++keeping == 1;
            switch (c.meanwhile) {
            case Meanwhile::placingFails:
                return first ? EIO : 0;
            case Meanwhile::targetTaken:
                if (first) {
                    std::ofstream(target.string()) << "theirs";
                }
                return 0;
            case Meanwhile::bothNamesTaken:
                if (step != RenameStep::takenAside) {
                    return EINVAL;
                }
                std::ofstream(source.string()) << "theirs";
                std::ofstream(target.string()) << "theirs";
                return 0;
            }
            return 0;
        });
        try {
            move(source, there, c.force);
            ADD_FAILURE() << c.what << ": moved";
        } catch (const std::filesystem::filesystem_error& error) {
            const std::string said = error.what();
            EXPECT_EQ(error.code().value(), c.error) << said;
            if (c.kept) {
                const auto kept = asideIn(FilePath(folder / c.kept), "album");
                ASSERT_EQ(kept.size(), 1u) << c.what;
                EXPECT_NE(said.find(c.says + kept.front().string()), std::string::npos) << said;
                EXPECT_EQ(treeOf(kept.front().string()),
                          std::vector<std::string>{std::string("a.jpg ") + c.kept})
                    << c.what;
            }
        }
        if (!c.kept) {
            EXPECT_EQ(treeOf(folder.path()), before) << c.what;
        }
        rm(home);
        rm(there);
        FilePath::directory(home.string());
        FilePath::directory(there.string());
    }
}

// A forced move to another file system whose copy is in place, but where what stood at the
// target cannot be wholly removed, fails before it removes its source, and says both where the
// rest of the old item lies and that the source stays.
TEST_F(FileReplacementTest, AForcedMoveAcrossThatCannotClearItsTargetKeepsItsSource) {
    const auto home = FilePath::directory(folder / "home");
    const auto source = home / "album";
    const auto across = [&](const FilePath& other) {
        const auto target = other / "album";
        for (const bool folderMoved : {true, false}) {
            const auto what = folderMoved ? "a folder" : "a file";
            SCOPED_TRACE(what);
            make(source, folderMoved, "new");
            const auto moved = treeOf(home.string());
            expectTheRestNamed(
                target, [&] { move(source, other, true); },
                ", and the source stays at " + source.string());
            EXPECT_EQ(treeOf(home.string()), moved);
            rm(source);
            for (const auto& entry : namesIn(other.string())) {
                rm(other / entry);
            }
        }
    };
    if (!onAnotherFileSystem(across)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// A copy that fails removes only the folder it made beside the target: another process that may
// rename entries there moves that folder off its name and puts a folder of the user's in its
// place (with a file, and a read-only folder), before the removal or once the removal has listed
// what the copy holds. The user's folder stays whole, and the copy's own folder is emptied
// wherever it went.
TEST_F(FileReplacementTest, AFailedCopyRemovesOnlyTheFolderItMade) {
    enum class Swapped { beforeTheRemoval, onceListed };
    const struct Case {
        const char* what;
        Swapped swapped;
    } cases[] = {
        {"before the removal", Swapped::beforeTheRemoval},
        {"once the removal listed the copy", Swapped::onceListed},
    };
    const auto home = FilePath::directory(folder / "home");
    const auto there = FilePath::directory(folder / "there");
    make(home / "album", true, "copied");
    const auto mine = FilePath(folder / "mine"), moved = FilePath(folder / "moved");
    for (const auto& c : cases) {
        make(mine, true, "mine");
        make(mine / "sealed", true, "sealed");
        ASSERT_EQ(::chmod((mine / "sealed").string().c_str(), 0555), 0);
        const auto whole = treeOf(mine.string());
        std::string scrap; // the name the copy's folder had
        const auto swap = [&] {
            for (const auto& entry : namesIn(there.string())) {
                if (platform::runtime::besideKind(entry, "album")) {
                    scrap = entry;
                }
            }
            ASSERT_FALSE(scrap.empty());
            std::filesystem::rename((there / scrap).string(), moved.string());
            std::filesystem::rename(mine.string(), (there / scrap).string());
        };
        const StepHook<TransferStep> failing([&](TransferStep step) {
            if (step == TransferStep::copyWritten && c.swapped == Swapped::beforeTheRemoval) {
                swap();
            }
            return failCopies(step);
        });
        const StepHook<RemovalStep> listing([&](RemovalStep) {
            if (scrap.empty()) { // the first listing: the copy's folder's own
                swap();
            }
            return 0;
        });
        try {
            copy(home / "album", there);
            ADD_FAILURE() << c.what << ": copied";
        } catch (const std::filesystem::filesystem_error& error) {
            EXPECT_EQ(error.code().value(), EIO) << c.what << ": " << error.what();
        }
        ASSERT_FALSE(scrap.empty()) << c.what;
        EXPECT_EQ(treeOf((there / scrap).string()), whole) << c.what;
        EXPECT_EQ(namesIn(there.string()), std::set<std::string>{scrap}) << c.what;
        EXPECT_EQ(namesIn(moved.string()), std::set<std::string>{}) << c.what;
        ::chmod((there / scrap / "sealed").string().c_str(), 0700);
        rm(there / scrap);
        rm(moved);
    }
}

// A copy that fails leaves nothing behind where the system has no /proc, though it copied
// read-only folders and one its owner may not even read: each folder of the copy gets its
// owner's rights back through a descriptor of it, or by its name inside the copy's own private
// folder. The copy runs as a user who is not root, on a thread whose /proc is an empty tmpfs.
TEST_F(FileReplacementTest, AFailedCopyLeavesNothingBehindWithoutProc) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may hide /proc from a thread and act there as another user";
    }
    constexpr uid_t user = 4242;
    // Where the user reaches: the test's own folder is closed to others.
    const testing::TemporaryFolder open("/tmp");
    ASSERT_EQ(::chmod(open.path().c_str(), 0755), 0);
    const auto home = FilePath::directory(open / "home");
    const auto there = FilePath::directory(open / "there");
    ASSERT_EQ(::chown(there.string().c_str(), user, user), 0);
    const auto album = home / "album";
    make(album, true, "a");
    make(album / "inner", true, "b");
    make(album / "sealed", true, "c");
    // Files the user may read, in read-only folders; the copy of the last one is closed to its
    // owner (the group and others may read it: so may the user from the original).
    for (const auto& [path, mode] : {std::pair{album / "a.jpg", 0644},
                                     {album / "inner/a.jpg", 0644},
                                     {album / "sealed/a.jpg", 0644},
                                     {album / "inner", 0555},
                                     {album / "sealed", 0055},
                                     {album, 0555},
                                     {home, 0755}}) {
        ASSERT_EQ(::chmod(path.string().c_str(), mode), 0);
    }
    const auto before = treeOf(home.string());
    const StepHook<TransferStep> failing(failCopies);
    int error = 0;
    const bool ran = testing::withTmpfsAt("/proc", [&] {
        ::setfsgid(user);
        ::setfsuid(user);
        try {
            copy(album, there);
        } catch (const std::filesystem::filesystem_error& failed) {
            error = failed.code().value();
        }
    });
    if (!ran) {
        GTEST_SKIP() << "this process may not mount a tmpfs";
    }
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(namesIn(there.string()), std::set<std::string>{});
    EXPECT_EQ(treeOf(home.string()), before);
}

} // namespace
} // namespace kelvara
