#include "FileOperationsFixture.hpp"
#include "platform/runtime/AsideName.hpp"
#include "platform/runtime/StepHook.hpp"
#include "platform/runtime/TreeCopy.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kelvara {
namespace {

using platform::runtime::Beside;
using platform::runtime::besideKind;
using platform::runtime::FileSystemSyncCall;
using platform::runtime::StepHook;
using platform::runtime::testing::namesIn;
using testing::readFile;

class FolderCopyTest : public FileOperationsFixture {
protected:
    // A folder of files in folders at the path.
    void makeAlbum(const FilePath& album) {
        FilePath::directory((album / "inner/deeper").string());
        std::ofstream((album / "a.jpg").string()) << "a";
        std::ofstream((album / "inner/b.jpg").string()) << "b";
        std::ofstream((album / "inner/deeper/c.jpg").string()) << "c";
    }
};

// A copy or move of a folder to the folder `there`, or across to another file system.
struct FolderTransfer {
    const char* what;
    Transfer transfer;
    bool across;
};

// A folder's copy is flushed to the disk once, whole, before the rename that shows it: the file
// system it is on, where every file and folder of it is written beside the target by then and
// nothing stands at the target yet. A flush that fails (a write the disk lost) fails the copy:
// nothing is left at the target nor beside it, and the source stays.
TEST_F(FolderCopyTest, AFolderIsFlushedOnceWholeBeforeItShows) {
    const struct Case {
        FolderTransfer transfer;
        int flushError;
    } cases[] = {
        {{"copy", copy, false}, 0},
        {{"move across", move, true}, 0},
        {{"copy, its flush failing", copy, false}, EIO},
        {{"move across, its flush failing", move, true}, EIO},
    };
    const auto home = FilePath::directory(folder / "home");
    const auto album = home / "album";
    const auto flushes = [&](const FilePath& other) {
        for (const auto& [transfer, flushError] : cases) {
            const auto* what = transfer.what;
            const auto there = transfer.across ? other : FilePath::directory(folder / "there");
            const auto target = there / "album";
            makeAlbum(album);
            const auto sourceTree = treeOf(album.string());
            int flushed = 0;
            const StepHook<FileSystemSyncCall, std::optional<int>> flush(
                [&](FileSystemSyncCall call) -> std::optional<int> {
                    ++flushed;
                    struct stat synced {
                    }, copiedTo{};
                    EXPECT_EQ(::fstat(call.folder, &synced), 0) << what;
                    EXPECT_EQ(::stat(there.string().c_str(), &copiedTo), 0) << what;
                    EXPECT_EQ(synced.st_dev, copiedTo.st_dev) << what << ": another file system";
                    EXPECT_FALSE(target.exists()) << what;
                    const auto beside = namesIn(there.string());
                    EXPECT_EQ(beside.size(), 1u) << what;
                    for (const auto& entry : beside) {
                        EXPECT_EQ(besideKind(entry, "album"), Beside::scrap) << what;
                        EXPECT_EQ(treeOf((there / entry / "album").string()), sourceTree) << what;
                    }
                    if (flushError == 0) {
                        return std::nullopt; // the kernel's own sync
                    }
                    errno = flushError;
                    return -1;
                });
            try {
                EXPECT_EQ(transfer.transfer(album, there, false), target) << what;
                EXPECT_EQ(treeOf(target.string()), sourceTree) << what;
            } catch (const std::filesystem::filesystem_error& error) {
                EXPECT_EQ(error.code().value(), flushError) << what << ": " << error.what();
                EXPECT_TRUE(namesIn(there.string()).empty()) << what;
                EXPECT_EQ(treeOf(album.string()), sourceTree) << what;
            }
            EXPECT_EQ(flushed, 1) << what;
            EXPECT_EQ(target.exists(), flushError == 0) << what;
            rm(album);
            rm(target);
        }
    };
    if (!onAnotherFileSystem(flushes)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// A folder that holds what cannot be copied (a FIFO) fails its copy or move naming that entry by
// its full path; nothing is left at the target nor beside it, and the source stays as it was.
TEST_F(FolderCopyTest, WhatCannotBeCopiedIsNamed) {
    const FolderTransfer cases[] = {
        {"copy", copy, false},
        {"copy across", copy, true},
        {"move across", move, true},
    };
    const auto home = FilePath::directory(folder / "home");
    const auto album = home / "album";
    const auto pipe = album / "inner/pipe";
    makeAlbum(album);
    ASSERT_EQ(::mkfifo(pipe.string().c_str(), 0600), 0);
    const auto refuses = [&](const FilePath& other) {
        for (const auto& c : cases) {
            const auto there = c.across ? other : FilePath::directory(folder / "there");
            try {
                c.transfer(album, there, false);
                ADD_FAILURE() << c.what << " copied a FIFO";
            } catch (const std::filesystem::filesystem_error& error) {
                EXPECT_EQ(error.code().value(), EINVAL) << c.what;
                EXPECT_NE(std::string(error.what()).find(pipe.string() + ":"), std::string::npos)
                    << c.what << ": " << error.what();
            }
            EXPECT_TRUE(namesIn(there.string()).empty()) << c.what;
            EXPECT_TRUE(std::filesystem::is_fifo(pipe.string())) << c.what;
            EXPECT_EQ(readFile((album / "inner/deeper/c.jpg").string()), "c") << c.what;
        }
    };
    if (!onAnotherFileSystem(refuses)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

} // namespace
} // namespace kelvara
