#include "FileOperationsFixture.hpp"
#include "platform/runtime/StepHook.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace kelvara {
namespace {

using platform::runtime::StepHook;
using platform::runtime::testing::namesIn;
using testing::readFile;

class FileReplacementTest : public FileOperationsFixture {
protected:
    // A file, or a folder holding one, of that content at the path.
    static void make(const FilePath& path, bool folder, const std::string& content) {
        if (folder) {
            FilePath::directory(path.string());
            std::ofstream((path / "a.jpg").string()) << content;
        } else {
            std::ofstream(path.string()) << content;
        }
    }
};

// Fails every copy once it is written, as a full disk or a read error would.
int failCopies(TransferStep step) {
    return step == TransferStep::copyWritten ? EIO : 0;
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
                EXPECT_EQ(c.folder ? treeOf(target.string())
                                   : std::vector{readFile(target.string())},
                          c.folder ? std::vector<std::string>{"a.jpg new"}
                                   : std::vector<std::string>{"new"})
                    << c.what;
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
// beside either.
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
                      (std::vector<std::string>{"album/", "album/a.jpg ours"}))
                << c.what;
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
    EXPECT_EQ(stateOf(copy(album, FilePath(folder / "copied"))), original);
    const auto across = [&](const FilePath& other) {
        EXPECT_EQ(stateOf(move(album, other)), original);
    };
    if (!onAnotherFileSystem(across)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

} // namespace
} // namespace kelvara
