#include "foundation/FileOperations.hpp"

#include "FileOperationsFixture.hpp"
#include "foundation/Digests.hpp"
#include "foundation/Memoizer.hpp"
#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/RenameKeeping.hpp"
#include "platform/runtime/StepHook.hpp"
#include "tests/platform/runtime/AbandonedWrite.hpp"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kelvara {
namespace {

using platform::runtime::FileDescriptor;
using platform::runtime::RenameStep;
using platform::runtime::ReplacingFile;
using platform::runtime::StepHook;
using Meanwhile = StepHook<TransferStep>;
using platform::runtime::testing::abandonedWrite;
using platform::runtime::testing::namesIn;
using testing::readFile;

class FileOperationsTest : public FileOperationsFixture {};

TEST_F(FileOperationsTest, CopyOntoItselfKeepsTheFile) {
    const auto file = write("notes.txt", "keep me");
    EXPECT_EQ(copy(file, file, true), file);
    EXPECT_EQ(move(file, FilePath(folder.path()), true), file); // into its own folder
    EXPECT_EQ(copy(file, FilePath(folder.path() + "/./notes.txt"), true), file);
    std::filesystem::create_hard_link(file.string(), folder / "link.txt");
    EXPECT_EQ(copy(file, FilePath(folder / "link.txt"), true), file); // the same file
    EXPECT_EQ(readFile(file.string()), "keep me");
}

// A copy or move between two places below a root, and what it gives: where the item then is,
// or nothing when it is refused as invalid.
struct TransferCase {
    const char* what;
    Transfer transfer;
    std::string source, destination;
    bool force;
    std::optional<std::string> result;
};

void expectTransfer(const FilePath& root, const TransferCase& c) {
    try {
        const auto result = c.transfer(root / c.source, root / c.destination, c.force);
        EXPECT_EQ(result.string(), (root / c.result.value_or("(refused)")).string()) << c.what;
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_FALSE(c.result) << c.what << ": " << error.what();
        EXPECT_EQ(error.code(), std::errc::invalid_argument) << c.what;
    }
}

TEST_F(FileOperationsTest, NothingGoesOntoOrIntoItself) {
    const TransferCase cases[] = {
        {"file onto itself", copy, "photos/a.jpg", "photos/a.jpg", true, "photos/a.jpg"},
        {"file into its own folder", move, "photos/a.jpg", "photos", true, "photos/a.jpg"},
        {"folder onto itself", copy, "photos", "photos", false, "photos"},
        {"folder onto itself, forced", copy, "photos", "photos", true, "photos"},
        {"folder onto itself by another name", copy, "photos", "photos/inner/..", true, "photos"},
        {"folder into its own folder", copy, "photos", ".", true, "photos"},
        {"folder into its own subfolder", copy, "photos", "photos/inner/photos", false,
         std::nullopt},
        {"folder to a new name inside itself", copy, "photos", "photos/new", false, std::nullopt},
        {"move folder onto itself", move, "photos", "photos", false, "photos"},
        {"move folder onto itself, forced", move, "photos", "photos", true, "photos"},
        {"move folder into its own subfolder", move, "photos", "photos/inner", true, std::nullopt},
        // Replacing the target would remove the source with it.
        {"forced onto a folder holding the source", copy, "photos/inner/photos", ".", true,
         std::nullopt},
    };
    for (const auto& c : cases) {
        rm(FilePath(folder / "photos"));
        FilePath::directory(folder / "photos/inner/photos");
        write("photos/a.jpg", "a");
        write("photos/inner/photos/b.jpg", "b");
        const auto before = treeOf(folder.path());
        expectTransfer(FilePath(folder.path()), c);
        EXPECT_EQ(treeOf(folder.path()), before) << c.what;
    }
}

// A link is copied and moved as itself, never as what it points to: into the very folder it
// points to, and not over the file it points to (that would lose the file for a link to
// nothing). L links to the folder d, F to the file d/a.txt.
TEST_F(FileOperationsTest, ALinkGoesAsItself) {
    const std::vector<std::string> untouched = {"F -> d/a.txt", "L -> d", "d/", "d/a.txt a"};
    const struct Case {
        TransferCase transfer;
        std::vector<std::string> tree; // afterwards
    } cases[] = {
        {{"copy L into d", copy, "L", "d", false, "d/L"},
         {"F -> d/a.txt", "L -> d", "d/", "d/L -> d", "d/a.txt a"}},
        {{"move L into d", move, "L", "d", false, "d/L"},
         {"F -> d/a.txt", "d/", "d/L -> d", "d/a.txt a"}},
        {{"copy L into d, forced", copy, "L", "d", true, "d/L"},
         {"F -> d/a.txt", "L -> d", "d/", "d/L -> d", "d/a.txt a"}},
        {{"copy F into d", copy, "F", "d", false, "d/F"},
         {"F -> d/a.txt", "L -> d", "d/", "d/F -> d/a.txt", "d/a.txt a"}},
        {{"copy L onto itself", copy, "L", "L", true, "L"}, untouched},
        {{"copy F over d/a.txt, forced", copy, "F", "d/a.txt", true, std::nullopt}, untouched},
        {{"move F over d/a.txt, forced", move, "F", "d/a.txt", true, std::nullopt}, untouched},
    };
    const auto root = FilePath(folder / "links");
    for (const auto& c : cases) {
        rm(root);
        FilePath::directory((root / "d").string());
        write("links/d/a.txt", "a");
        std::filesystem::create_directory_symlink((root / "d").string(), (root / "L").string());
        std::filesystem::create_symlink((root / "d/a.txt").string(), (root / "F").string());
        expectTransfer(root, c.transfer);
        EXPECT_EQ(treeOf(root.string()), c.tree) << c.transfer.what;
    }
}

TEST_F(FileOperationsTest, CopyAndMoveRespectForce) {
    const auto source = write("a.txt", "new");
    const auto target = write("b.txt", "old");
    EXPECT_THROW(copy(source, target), std::filesystem::filesystem_error);
    EXPECT_EQ(readFile(target.string()), "old");
    EXPECT_EQ(copy(source, target, true), target);
    EXPECT_EQ(readFile(target.string()), "new");
    const auto moved = move(source, FilePath(folder / "c.txt"));
    EXPECT_FALSE(source.exists());
    EXPECT_EQ(readFile(moved.string()), "new");
}

// A file that another writer makes at the target while a move without `force` runs is never
// lost: either it stays and the move fails, or the move was there first and the writer's own
// exclusive create fails.
TEST_F(FileOperationsTest, AMoveWithoutForceNeverReplacesAFileThatAppearsMeanwhile) {
    const auto target = folder / "target.txt";
    int lost = 0;
    for (int round = 0; round < 300; ++round) {
        const auto source = write("source.txt", "moved");
        std::atomic<bool> made = false;
        std::thread writer([&] {
            const FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
            made = file && ::write(file.get(), "theirs", 6) == 6;
        });
        bool moved = false;
        try {
            move(source, FilePath(target));
            moved = true;
        } catch (const std::filesystem::filesystem_error&) {
        }
        writer.join();
        lost += made && moved && readFile(target) == "moved";
        std::filesystem::remove(target);
        std::filesystem::remove(source.string());
    }
    EXPECT_EQ(lost, 0) << "rounds in which the writer's file was replaced";
}

TEST_F(FileOperationsTest, AMissingSourceRemovesNothing) {
    const auto target = write("b.txt", "old");
    EXPECT_THROW(copy(FilePath(folder / "missing"), target, true),
                 std::filesystem::filesystem_error);
    EXPECT_THROW(move(FilePath(folder / "missing"), target, true),
                 std::filesystem::filesystem_error);
    EXPECT_EQ(readFile(target.string()), "old");
}

// Another file system cannot take a rename: the item is copied there, then removed here.
TEST_F(FileOperationsTest, AMoveToAnotherFileSystemCopiesThenRemovesTheOriginal) {
    const auto moveAcross = [&](const FilePath& other) {
        const auto notes = write("notes.txt", "across");
        FilePath::directory(folder / "photos/inner");
        write("photos/inner/b.jpg", "b");
        EXPECT_EQ(move(notes, other), other / "notes.txt");
        EXPECT_EQ(readFile((other / "notes.txt").string()), "across");
        EXPECT_FALSE(notes.exists());
        EXPECT_EQ(move(FilePath(folder / "photos"), other / "pictures"), other / "pictures");
        EXPECT_EQ(readFile((other / "pictures/inner/b.jpg").string()), "b");
        EXPECT_FALSE(FilePath(folder / "photos").exists());
    };
    if (!onAnotherFileSystem(moveAcross)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

TEST_F(FileOperationsTest, IntoAFolderKeepsTheName) {
    const auto source = write("a.txt", "x");
    const auto inner = FilePath::directory(folder / "inner");
    EXPECT_EQ(copy(source, inner), inner / "a.txt");
    EXPECT_EQ(readFile((inner / "a.txt").string()), "x");
    rm(inner);
    EXPECT_FALSE(inner.exists());
    rm(inner); // nothing there: no error
}

// What a user may do in a folder of another's: pass through it, as a home folder of mode 0711
// allows, also put items in it without listing it (a drop box), or nothing at all.
enum class Rights : mode_t { passThrough = 1, dropIn = 3, none = 0 };

// Runs the body on a fresh folder holding `home/own` and `home/shared.txt`, as a user who may do
// in `home` only what the rights say, and who owns the rest. Root could do anything there: its
// checks on the file system are made for another user and group, in this thread alone
// (`setfsuid`, `setfsgid`), `home` being root's and giving others only those rights, and the
// folder lies where that user may reach it (the test's own folder is private to root). Another
// user than root keeps only those rights in its own `home`.
void asOneWhoMayOnly(Rights rights,
                     const std::function<void(const testing::TemporaryFolder& folder)>& body) {
    constexpr uid_t another = 4242;
    const bool root = ::geteuid() == 0;
    const testing::TemporaryFolder folder(root ? "/tmp" : std::filesystem::temp_directory_path());
    ASSERT_FALSE(folder.path().empty());
    const auto home = FilePath::directory(folder / "home");
    const auto own = FilePath::directory(folder / "home/own");
    folder.write("home/shared.txt", "shared");
    if (root) {
        ASSERT_EQ(::chown(folder.path().c_str(), another, another), 0);
        ASSERT_EQ(::chown(own.string().c_str(), another, another), 0);
    }
    const auto others = static_cast<mode_t>(rights);
    ASSERT_EQ(::chmod(home.string().c_str(), root ? 0700 | others : others << 6), 0);
    // Each call answers what it replaced; asked again, it answers whether it took.
    if (root && ((::setfsgid(another), ::setfsgid(another)) != static_cast<int>(another) ||
                 (::setfsuid(another), ::setfsuid(another)) != static_cast<int>(another))) {
        ::setfsgid(0);
        ::chmod(home.string().c_str(), 0700);
        GTEST_SKIP() << "root here may not act as another user on the file system";
    }
    const FileDescriptor listing(::open(home.string().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_FALSE(listing) << "this user may list " << home.string();
    try {
        body(folder);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    if (root) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    ::chmod(home.string().c_str(), 0700);
}

// A copy or move reaches a folder, and a copy an item, whose parent this user may pass through
// but not list: into the folder or to a name in it, a file or a folder; out of the parent.
TEST_F(FileOperationsTest, APlaceBehindAFolderThatCannotBeListedIsReached) {
    const struct {
        const char* what;
        Transfer transfer;
        std::string source, destination, result;
    } cases[] = {
        {"a file copied into the folder", copy, "a.txt", "home/own", "home/own/a.txt"},
        {"a file moved into the folder", move, "a.txt", "home/own", "home/own/a.txt"},
        {"a file copied to a name in the folder", copy, "a.txt", "home/own/b.txt",
         "home/own/b.txt"},
        {"a file moved to a name in the folder", move, "a.txt", "home/own/b.txt", "home/own/b.txt"},
        {"a folder copied into the folder", copy, "album", "home/own", "home/own/album"},
        {"a file copied out of the parent", copy, "home/shared.txt", "out.txt", "out.txt"},
    };
    asOneWhoMayOnly(Rights::passThrough, [&](const testing::TemporaryFolder& folder) {
        const FilePath root(folder.path());
        FilePath::directory(folder / "album");
        folder.write("album/a.txt", "shared");
        for (const auto& c : cases) {
            folder.write("a.txt", "shared");
            try {
                EXPECT_EQ(c.transfer(root / c.source, root / c.destination, false), root / c.result)
                    << c.what;
                const auto copied = root / c.result;
                EXPECT_EQ(readFile((copied.isDirectory() ? copied / "a.txt" : copied).string()),
                          "shared")
                    << c.what;
                rm(copied);
            } catch (const std::filesystem::filesystem_error& error) {
                ADD_FAILURE() << c.what << ": " << error.what();
            }
        }
    });
}

// A copy's name is synced once it is in place, which a folder this user may write but not read
// refuses: a copy into a drop box fails before anything shows there, and a move on its own file
// system, one rename, goes in.
TEST_F(FileOperationsTest, ACopyIntoAFolderThatCannotBeReadFailsBeforeAnythingShows) {
    asOneWhoMayOnly(Rights::dropIn, [&](const testing::TemporaryFolder& folder) {
        const FilePath root(folder.path());
        const FilePath home(folder / "home");
        FilePath::directory(folder / "album");
        folder.write("album/a.txt", "a");
        for (const auto* source : {"a.txt", "album"}) {
            folder.write("a.txt", "a");
            try {
                copy(root / source, home, false);
                ADD_FAILURE() << source << ": the copy said it was done";
            } catch (const std::filesystem::filesystem_error& error) {
                EXPECT_EQ(error.code(), std::errc::permission_denied) << source;
            }
            EXPECT_FALSE((home / source).exists()) << source;
        }
        EXPECT_EQ(move(root / "a.txt", home, false), home / "a.txt");
    });
}

// Two places this user cannot reach are not taken for one item: a copy or move between them
// fails as the system refuses it, and never says it is done.
TEST_F(FileOperationsTest, PlacesThisUserCannotReachAreNotOneItem) {
    asOneWhoMayOnly(Rights::none, [&](const testing::TemporaryFolder& folder) {
        const FilePath home(folder / "home");
        for (const auto& [what, transfer] : copyAndMove) {
            try {
                transfer(home / "shared.txt", home / "own/shared.txt", false);
                ADD_FAILURE() << what << " said it was done";
            } catch (const std::filesystem::filesystem_error& error) {
                EXPECT_EQ(error.code(), std::errc::permission_denied) << what;
            }
        }
    });
}

// rm succeeds only when nothing stands at the path afterwards: an entry that another process
// removes during the walk is gone as asked, and one it adds keeps the folder there, which rm says.
TEST_F(FileOperationsTest, RmSucceedsOnlyWhenNothingStaysAtThePath) {
    const auto album = FilePath(folder / "album");
    const struct Case {
        const char* what;
        std::function<void()> meanwhile;
        bool removed;
    } cases[] = {
        {"a file removed meanwhile", [&] { std::filesystem::remove((album / "a.jpg").string()); },
         true},
        {"a folder removed meanwhile",
         [&] { std::filesystem::remove_all((album / "inner").string()); }, true},
        {"a file added meanwhile", [&] { write("album/added.jpg", "added"); }, false},
    };
    for (const auto& c : cases) {
        FilePath::directory(folder / "album/inner");
        write("album/a.jpg", "a");
        write("album/inner/b.jpg", "b");
        bool listed = false;
        const StepHook<platform::runtime::RemovalStep> remover([&](auto) {
            if (!std::exchange(listed, true)) { // the album's own entries
                c.meanwhile();
            }
            return 0;
        });
        bool said = true;
        try {
            rm(album);
        } catch (const std::filesystem::filesystem_error& error) {
            said = false;
            EXPECT_EQ(error.code(), std::errc::directory_not_empty) << c.what;
        }
        EXPECT_EQ(said, c.removed) << c.what;
        EXPECT_EQ(album.exists(), !c.removed) << c.what;
        if (!c.removed) {
            EXPECT_EQ(namesIn(album.string()), std::set<std::string>{"added.jpg"}) << c.what;
        }
        rm(album);
    }
}

TEST_F(FileOperationsTest, BackupsAreNamedByContent) {
    const auto notes = write("notes.txt", "hello");
    const auto digest = sha256(Data{'h', 'e', 'l', 'l', 'o'});
    const auto expected = backups / ("notes_" + digest + ".txt");
    EXPECT_EQ(backupName(notes), "notes_" + digest + ".txt");
    EXPECT_EQ(backup(notes), expected);
    EXPECT_TRUE(notes.exists());
    // The same content again, without force: the existing copy stays untouched.
    std::filesystem::last_write_time(expected.string(), std::filesystem::file_time_type{});
    EXPECT_EQ(backup(notes), expected);
    EXPECT_EQ(std::filesystem::last_write_time(expected.string()),
              std::filesystem::file_time_type{});
    // A name that already carries the digest does not carry it twice.
    EXPECT_EQ(backupName(write("notes_" + digest + ".txt", "hello")), "notes_" + digest + ".txt");
    EXPECT_EQ(backupName(write("Makefile", "all:")), "Makefile");
}

TEST_F(FileOperationsTest, ABackupAfterAnEditSavesTheNewContent) {
    const auto notes = write("notes.txt", "first");
    const auto first = backup(notes);
    write("notes.txt", "second");
    const auto second = backup(notes);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(readFile(second->string()), "second");
}

TEST_F(FileOperationsTest, MoveBackupAndRestore) {
    const auto notes = write("notes.txt", "content");
    const auto saved = backup(notes, false, BackupOperation::move);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(notes.exists());
    EXPECT_EQ(restore(notes), notes); // the digest of the gone file is remembered
    EXPECT_EQ(readFile(notes.string()), "content");
    EXPECT_FALSE(saved->exists());
}

TEST_F(FileOperationsTest, RestoreAfterAnEditBringsBackTheBackedUpBytes) {
    const auto notes = write("notes.txt", "backed up");
    const auto saved = backup(notes);
    ASSERT_TRUE(saved);
    write("notes.txt", "edited");
    EXPECT_EQ(restore(notes), std::nullopt); // without force the edited file stays
    EXPECT_EQ(readFile(notes.string()), "edited");
    EXPECT_EQ(restore(notes, true), notes);
    EXPECT_EQ(readFile(notes.string()), "backed up");
    EXPECT_FALSE(saved->exists());
}

TEST_F(FileOperationsTest, RestoreFindsABackupWhoseDigestIsNoLongerRemembered) {
    const auto notes = write("notes.txt", "moved away");
    ASSERT_TRUE(backup(notes, false, BackupOperation::move));
    sharedMemoizationCache()->clear(); // as in a later run of the program
    EXPECT_EQ(restore(notes), notes);
    EXPECT_EQ(readFile(notes.string()), "moved away");
}

TEST_F(FileOperationsTest, RestoreWithoutABackupKeepsTheFile) {
    const auto notes = write("notes.txt", "only copy");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(restore(notes, true), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(readFile(notes.string()), "only copy");
}

TEST_F(FileOperationsTest, ABackupFolderOthersCanWriteIsRefused) {
    const auto notes = write("notes.txt", "private");
    chmod(backups.string().c_str(), 0777);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(backup(notes), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("Backup error ", 0), 0u);
    EXPECT_TRUE(FilePath(backups).ls().empty());
    FilePath::setBackups(write("plain-file", ""));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(backup(notes), std::nullopt);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Backup error"), std::string::npos);
}

// Anyone could have put a file under the content's name, or the record that leads to it.
TEST_F(FileOperationsTest, RestoreRefusesABackupFolderOthersCanWrite) {
    const auto notes = write("notes.txt", "mine");
    const auto recorded = write("recorded.txt", "mine too");
    ASSERT_TRUE(backup(recorded));
    write("recorded.txt", "edited");
    std::ofstream(backupPath(notes).string()) << "planted";
    ASSERT_EQ(chmod(backups.string().c_str(), 0777), 0);
    const auto entries = treeOf(backups.string());
    EXPECT_EQ(restore(notes, true), std::nullopt);
    EXPECT_EQ(restore(recorded, true), std::nullopt);
    EXPECT_EQ(readFile(notes.string()), "mine");
    EXPECT_EQ(readFile(recorded.string()), "edited");
    EXPECT_EQ(treeOf(backups.string()), entries); // the index too
}

// A link in the place of the index's folder or file is never followed: what it points to
// stays as it was, and the backup itself is still made.
TEST_F(FileOperationsTest, TheIndexIsNeverWrittenThroughALink) {
    const auto index = backups / ".backup-index";
    const auto outside = FilePath::directory(folder / "outside");
    const struct Case {
        const char* what;
        FilePath link, to;
    } cases[] = {
        {"the index's file links to a file", index / "paths.json", outside / "victim.json"},
        {"the index's folder links to a folder", index, outside},
    };
    for (const auto& c : cases) {
        rm(index);
        write("outside/victim.json", R"({"keep": "me"})"); // as the index might read it
        ::mkdir(index.string().c_str(), 0700);
        rm(c.link);
        std::filesystem::create_symlink(c.to.string(), c.link.string());
        const auto notes = write("notes.txt", c.what);
        const auto saved = backup(notes);
        ASSERT_TRUE(saved) << c.what;
        EXPECT_EQ(readFile(saved->string()), c.what);
        EXPECT_EQ(treeOf(outside.string()),
                  std::vector<std::string>{R"(victim.json {"keep": "me"})"})
            << c.what;
    }
}

TEST_F(FileOperationsTest, AnIndexThatDoesNotParseStartsAfresh) {
    ::mkdir((backups / ".backup-index").string().c_str(), 0700);
    write("backups/.backup-index/paths.json", "{ not an index");
    const auto notes = write("notes.txt", "recorded");
    ASSERT_TRUE(backup(notes));
    write("notes.txt", "edited");
    EXPECT_EQ(restore(notes, true), notes); // found by the new record alone
    EXPECT_EQ(readFile(notes.string()), "recorded");
}

TEST_F(FileOperationsTest, NoBackupTakesTheIndexsName) {
    const auto notes = write("notes.txt", "indexed");
    ASSERT_TRUE(backup(notes));
    const auto index = backups / ".backup-index";
    ASSERT_TRUE(index.isDirectory());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(backup(write(".backup-index", "a user's file"), true), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("Backup error ", 0), 0u);
    EXPECT_TRUE(index.isDirectory());
    // Nor does the backup folder itself, named by a path that ends in ".".
    FilePath::directory(folder / "inner");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(backup(FilePath(folder / "inner/."), true), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("Backup error ", 0), 0u);
    EXPECT_TRUE(index.isDirectory());
    write("notes.txt", "edited");
    EXPECT_EQ(restore(notes, true), notes); // the index is still there
    EXPECT_EQ(readFile(notes.string()), "indexed");
}

// What may stand under a backup's content name without being that content: a copy cut short
// (by an older version), other bytes put there while others could write to the folder, a
// folder, a link. A backup replaces it with the whole copy; a restore, whether the name comes
// from the content or from the index's record, leaves it and the user's file alone.
TEST_F(FileOperationsTest, AContentNameHoldsOnlyTheContentItNames) {
    const std::string content = "the whole of the notes";
    const auto plantFile = [](const std::string& text) {
        return [text](const FilePath& at) { std::ofstream(at.string()) << text; };
    };
    const struct Case {
        const char* what;
        std::function<void(const FilePath&)> plant;
    } cases[] = {
        {"a copy cut short", plantFile(content.substr(0, 8))},
        {"other bytes", plantFile("planted")},
        {"an empty file", plantFile("")},
        {"a folder", [](const FilePath& at) { FilePath::directory(at.string()); }},
        {"a link to the same content",
         [&](const FilePath& at) {
             std::filesystem::create_symlink(write("elsewhere.txt", content).string(), at.string());
         }},
        {"a hard link to a file of the same content",
         [&](const FilePath& at) {
             std::filesystem::create_hard_link(write("elsewhere.txt", content).string(),
                                               at.string());
         }},
    };
    for (const auto& c : cases) {
        emptyBackups();
        const auto notes = write("notes.txt", content);
        const auto named = backupPath(notes);
        c.plant(named);
        EXPECT_EQ(restore(notes, true), std::nullopt) << c.what;
        EXPECT_EQ(readFile(notes.string()), content) << c.what;
        EXPECT_TRUE(named.exists()) << c.what;

        EXPECT_EQ(backup(notes), named) << c.what;
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::symlink_status(named.string())))
            << c.what;
        EXPECT_EQ(readFile(named.string()), content) << c.what;
        EXPECT_EQ(std::filesystem::hard_link_count(named.string()), 1u) << c.what;

        write("notes.txt", "edited");
        rm(named);
        c.plant(named);
        EXPECT_EQ(restore(notes, true), std::nullopt) << c.what << ", recorded";
        EXPECT_EQ(readFile(notes.string()), "edited") << c.what << ", recorded";
    }
}

// A file of another user under the content's name (one they could have linked there while
// the folder was open to others) is neither kept as the backup nor restored.
TEST_F(FileOperationsTest, AnotherUsersFileIsNoBackup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const auto notes = write("notes.txt", "mine");
    const auto named = backupPath(notes);
    std::ofstream(named.string()) << "mine";
    ASSERT_EQ(::chown(named.string().c_str(), 4242, 4242), 0);
    EXPECT_EQ(restore(notes, true), std::nullopt);
    EXPECT_EQ(backup(notes), named);
    struct stat info {};
    ASSERT_EQ(::lstat(named.string().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

// Kills the child once a file in the folder has some but not all of `size` bytes: in the middle
// of a copy. False when the child ended before that.
bool killInTheMiddleOfACopy(pid_t child, const FilePath& folder, std::uintmax_t size) {
    for (int status = 0; ::waitpid(child, &status, WNOHANG) == 0;) {
        for (const auto& entry : folder.ls()) {
            struct stat info {};
            if (lstat(entry.string().c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) < size) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return true;
            }
        }
    }
    return false;
}

// A backup killed in the middle of its copy leaves no part of the file under the content's
// name, so no later backup keeps, and no restore brings back, a file cut short. The next backup
// clears what the killed one left.
TEST_F(FileOperationsTest, ABackupKilledInItsCopyLeavesNoPartUnderTheName) {
    constexpr std::size_t size = 64 << 20;
    std::string content(size, 'x');
    for (std::size_t at = 0; at < size; at += 4096) {
        content[at] = static_cast<char>(at / 4096);
    }
    const auto large = write("large.bin", content);
    const auto named = backupPath(large);
    const auto digest = fileSha256(large.string());
    bool caught = false;
    for (int round = 0; round < 5 && !caught; ++round) {
        emptyBackups();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            backup(large);
            ::_exit(0);
        }
        caught = killInTheMiddleOfACopy(child, backups, size);
        EXPECT_TRUE(!named.exists() || fileSha256(named.string()) == digest) << "round " << round;
    }
    ASSERT_TRUE(caught) << "no backup was caught in the middle of its copy";
    EXPECT_EQ(backup(large), named);
    EXPECT_EQ(fileSha256(named.string()), digest);
    EXPECT_EQ(namesIn(backups.string()), (std::set<std::string>{named.name(), ".backup-index"}));
    EXPECT_EQ(restore(large, true), large);
    EXPECT_EQ(fileSha256(large.string()), digest);
}

// A restore from a backup folder on another file system, killed in the middle of its copy,
// leaves the file it was to replace whole; the next restore brings the backup back whole and
// clears what the killed one left beside the file.
TEST_F(FileOperationsTest, ARestoreKilledInItsCopyLeavesTheFileWhole) {
    constexpr std::size_t size = 64 << 20;
    std::string backedUp(size, 'b'), edited(size, 'e');
    for (std::size_t at = 0; at < size; at += 4096) {
        backedUp[at] = edited[at] = static_cast<char>(at / 4096);
    }
    const auto digestOf = [](const std::string& text) {
        return sha256(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    };
    const auto backedUpDigest = digestOf(backedUp), editedDigest = digestOf(edited);
    const auto home = FilePath::directory(folder / "home");
    const auto large = home / "large.bin";
    const auto restoreKilled = [&](const FilePath& other) {
        FilePath::setBackups(privateFolder(other / "backups"));
        bool caught = false;
        for (int round = 0; round < 5 && !caught; ++round) {
            std::ofstream(large.string(), std::ios::binary) << backedUp;
            ASSERT_TRUE(backup(large));
            std::ofstream(large.string(), std::ios::binary) << edited;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                restore(large, true);
                ::_exit(0);
            }
            caught = killInTheMiddleOfACopy(child, home, size);
            const auto left = fileSha256(large.string());
            EXPECT_TRUE(left == editedDigest || left == backedUpDigest)
                << "round " << round << ": " << large.fileSize().value_or(-1) << " bytes";
        }
        ASSERT_TRUE(caught) << "no restore was caught in the middle of its copy";
        EXPECT_EQ(restore(large, true), large);
        EXPECT_EQ(fileSha256(large.string()), backedUpDigest);
        EXPECT_EQ(namesIn(home.string()), std::set<std::string>{"large.bin"});
    };
    if (!onAnotherFileSystem(restoreKilled)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// A file that changes while it is backed up is kept under the name of what was copied, never
// under the name of content the copy does not hold.
TEST_F(FileOperationsTest, ABackupOfAChangingFileIsNamedByWhatItCopied) {
    const auto notes = write("notes.txt", "");
    std::atomic<bool> done = false;
    std::thread writer([&] {
        const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
        const FileDescriptor file(::open(notes.string().c_str(), O_WRONLY | O_CLOEXEC));
        for (int round = 0; !done; ++round) {
            const auto& text = round % 2 == 0 ? a : b;
            [[maybe_unused]] const auto wrote = ::pwrite(file.get(), text.data(), text.size(), 0);
        }
    });
    for (int round = 0; round < 20; ++round) {
        const auto saved = backup(notes, true);
        ASSERT_TRUE(saved);
        const auto name = saved->name(); // notes_<digest>.txt
        EXPECT_EQ(fileSha256(saved->string()), name.substr(6, 64)) << "round " << round;
    }
    done = true;
    writer.join();
}

// A file that another process writes while it is moved into the backup folder (on the file's
// own file system) either stays where it is, with the writes, or is backed up under the name of
// what was moved, so that it can be restored.
TEST_F(FileOperationsTest, AMoveBackupOfAFileBeingWrittenStaysOrCanBeRestored) {
    for (int round = 0; round < 4; ++round) {
        emptyBackups();
        const auto notes = write("notes.txt", std::string(1 << 20, 'n'));
        const std::string bytes(16, static_cast<char>('a' + round));
        std::atomic<bool> done = false;
        std::thread writer([&, file = FileDescriptor(::open(notes.string().c_str(), O_WRONLY))] {
            std::mt19937 random(round);
            while (!done) {
                [[maybe_unused]] const auto wrote =
                    ::pwrite(file.get(), bytes.data(), bytes.size(), random() % (1 << 20));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const auto saved = backup(notes, false, BackupOperation::move);
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the writer goes on
        done = true;
        writer.join();
        EXPECT_EQ(notes.exists(), !saved) << "round " << round;
        if (!saved) {
            EXPECT_NE(readFile(notes.string()).find(bytes), std::string::npos) << "round " << round;
            continue;
        }
        EXPECT_EQ(fileSha256(saved->string()), saved->name().substr(6, 64)) << "round " << round;
        EXPECT_EQ(restore(notes, true), notes) << "round " << round;
    }
}

// Across file systems a move backup copies the file aside there, puts it in place and only
// then removes the original.
TEST_F(FileOperationsTest, AMoveBackupToAnotherFileSystemCopiesFirst) {
    const auto moveAcross = [&](const FilePath& other) {
        const auto backups = privateFolder(other / "backups");
        FilePath::setBackups(backups);
        const auto notes = write("notes.txt", "moved across");
        const auto named = backupPath(notes);
        EXPECT_EQ(backup(notes, false, BackupOperation::move), named);
        EXPECT_FALSE(notes.exists());
        EXPECT_EQ(readFile(named.string()), "moved across");
        EXPECT_EQ(namesIn(backups.string()),
                  (std::set<std::string>{named.name(), ".backup-index"}));
        EXPECT_EQ(restore(notes), notes);
        EXPECT_EQ(readFile(notes.string()), "moved across");
    };
    if (!onAnotherFileSystem(moveAcross)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// What a backup or a record of the index left when a crash cut it short goes with the next
// backup, whatever name it was written for, and so does what a copy to the file's own path left
// beside it; another process's write in flight there stays, and so does a backup whose name
// looks like a temporary.
TEST_F(FileOperationsTest, TheNextBackupClearsWhatAKilledOneLeft) {
    const auto notes = write("notes.txt", "notes");
    ASSERT_TRUE(backup(notes));                         // makes the index's folder
    ASSERT_TRUE(backup(write(".plan.Draft1", "plan"))); // .plan_<digest>.Draft1
    const auto index = backups / ".backup-index";
    const struct Case {
        FilePath folder;
        std::string name;
    } cases[] = {{backups, backupName(notes)},
                 {backups, "notes_" + sha256(Data{'o', 'l', 'd'}) + ".txt"}, // an earlier content
                 {index, "paths.json"},
                 {notes.dir(), "notes.txt"}};
    std::vector<std::string> dead;
    std::vector<FileDescriptor> folders;
    std::vector<ReplacingFile> inFlight;
    for (const auto& c : cases) {
        dead.push_back(abandonedWrite(c.folder.string(), c.name));
        ASSERT_FALSE(dead.back().empty()) << c.folder.string();
        folders.emplace_back(::open(c.folder.string().c_str(), O_RDONLY | O_DIRECTORY));
        inFlight.push_back(*ReplacingFile::create(folders.back().get(), c.name));
    }
    std::map<std::string, std::set<std::string>> expected;
    for (const auto& folder : {backups, index, notes.dir()}) {
        expected[folder.string()] = namesIn(folder.string());
        for (const auto& name : dead) {
            expected[folder.string()].erase(name);
        }
    }
    ASSERT_TRUE(backup(notes, true));
    for (const auto& [folder, names] : expected) {
        EXPECT_EQ(namesIn(folder), names) << folder;
    }
}

// A copy has the permission bits of its file, however it is made, whatever the umask.
TEST_F(FileOperationsTest, ACopyTakesThePermissionBitsOfItsFile) {
    const auto modeOf = [](const FilePath& path) {
        struct stat info {};
        return ::lstat(path.string().c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    const auto copies = [&](const FilePath& other) {
        for (const mode_t mode : {0600, 0640, 0755, 0444}) {
            const auto notes = write("notes.txt", std::to_string(mode));
            ASSERT_EQ(::chmod(notes.string().c_str(), mode), 0);
            EXPECT_EQ(modeOf(copy(notes, FilePath(folder / "copied.txt"), true)), mode) << mode;
            const auto saved = backup(notes, true);
            ASSERT_TRUE(saved);
            EXPECT_EQ(modeOf(*saved), mode) << mode;
            EXPECT_EQ(modeOf(move(notes, other, true)), mode) << mode;
        }
    };
    if (!onAnotherFileSystem(copies)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// A name of up to 255 bytes, the longest the file system takes, is copied, moved and restored
// across file systems as any other: what is written beside it while it is made fits too.
TEST_F(FileOperationsTest, TheLongestNamesAreCopiedAndMoved) {
    std::string accented;
    while (accented.size() < 254) {
        accented += "\xC3\xA9"; // é, two bytes
    }
    const std::string names[] = {std::string(247, 'a'), std::string(248, 'b'),
                                 std::string(255, 'c'), accented + "d"};
    const auto home = FilePath::directory(folder / "home");
    const auto across = [&](const FilePath& other) {
        FilePath::setBackups(privateFolder(other / "backups"));
        for (const auto& name : names) {
            const auto file = FilePath(folder.write("home/" + name, "long"));
            const auto copied = copy(file, FilePath::directory(folder / "copies"));
            EXPECT_EQ(readFile(copied.string()), "long") << name.size();
            const auto moved = move(file, other);
            EXPECT_EQ(readFile(moved.string()), "long") << name.size();
            EXPECT_EQ(move(moved, home), file) << name.size();
            ASSERT_EQ(backup(file), FilePath::backups() / name) << name.size(); // no extension
            std::ofstream(file.string()) << "edited";
            EXPECT_EQ(restore(file, true), file) << name.size();
            EXPECT_EQ(readFile(file.string()), "long") << name.size();
            EXPECT_EQ(namesIn(home.string()), std::set<std::string>{name});
            rm(file);
        }
    };
    if (!onAnotherFileSystem(across)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// Where the file system has no rename that keeps its target (NFS), a folder still moves, and a
// move without force still never replaces what stands at the target.
TEST_F(FileOperationsTest, MovesWhereTheFileSystemHasNoKeepingRename) {
    const StepHook<RenameStep> without(
        [](RenameStep step) { return step == RenameStep::takenAside ? 0 : EINVAL; });
    FilePath::directory(folder / "album");
    write("album/a.jpg", "a");
    const auto notes = write("notes.txt", "notes");
    EXPECT_EQ(move(FilePath(folder / "album"), FilePath(folder / "photos")),
              FilePath(folder / "photos"));
    EXPECT_EQ(readFile(folder / "photos/a.jpg"), "a");
    EXPECT_EQ(move(notes, FilePath(folder / "moved.txt")), FilePath(folder / "moved.txt"));
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"backups", "photos", "moved.txt"}));
}

// A move that removes its source once it is copied (a move backup, or a move to another file
// system) removes only what it copied: an editor's save that replaced the file, or a write into
// it, before the source is looked at, makes it fail and stay; a file saved at the path once the
// source is off it stays too. The source is never lost, nor anything put at its path.
// `moveAway` answers what the moved file holds where it went, or nothing when it failed.
// What a move did: what the moved file holds where it went, or the error that refused it.
struct MoveOutcome {
    std::optional<std::string> moved;
    std::string error;
};

void expectOnlyWhatWasCopiedGoes(
    const FilePath& folder, const std::function<MoveOutcome(const FilePath& notes)>& moveAway) {
    constexpr std::string_view original = "original-content", written = "WRITTEN!-content";
    constexpr std::string_view stays = "it stays where it is", kept = "it is kept at ";
    const struct Case {
        const char* what;
        std::optional<TransferStep> saveAt, writeAt;
        bool moves;
        std::optional<std::string_view> atPath, aside;
        std::string_view said;
    } cases[] = {
        {"nothing meanwhile", {}, {}, true, {}, {}, {}},
        {"written while it is copied", {}, TransferStep::copyWritten, false, written, {}, stays},
        {"saved before it is taken off", TransferStep::copyPlaced, {}, false, "saved", {}, stays},
        {"written before it is taken off", {}, TransferStep::copyPlaced, false, written, {}, stays},
        {"saved once it is off its path", TransferStep::sourceTakenOff, {}, true, "saved", {}, {}},
        {"written once it is off its path",
         {},
         TransferStep::sourceTakenOff,
         false,
         written,
         {},
         stays},
        {"written, then saved once it is off", TransferStep::sourceTakenOff,
         TransferStep::copyPlaced, false, "saved", written, kept},
    };
    for (const auto& c : cases) {
        const auto notes = folder / "notes.txt";
        std::ofstream(notes.string()) << original;
        const FileDescriptor writer(::open(notes.string().c_str(), O_WRONLY | O_CLOEXEC));
        const Meanwhile meanwhile([&](TransferStep step) {
            if (c.writeAt == step) {
                EXPECT_EQ(::pwrite(writer.get(), written.data(), 8, 0), 8);
            }
            if (c.saveAt == step) {
                std::ofstream((folder / "notes.txt.new").string()) << "saved";
                std::filesystem::rename((folder / "notes.txt.new").string(), notes.string());
            }
            if (step == TransferStep::sourceTakenOff) { // where it lies is the user's alone
                struct stat info {};
                const auto aside = asideIn(folder, "notes.txt");
                EXPECT_TRUE(aside.size() == 1 &&
                            ::stat(aside.front().dir().string().c_str(), &info) == 0 &&
                            (info.st_mode & 07777) == 0700)
                    << c.what;
            }
            return 0;
        });
        const auto [moved, error] = moveAway(notes);
        EXPECT_EQ(moved.has_value(), c.moves) << c.what;
        if (moved) {
            EXPECT_EQ(*moved, original) << c.what;
        }
        EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(notes.exists(), c.atPath.has_value()) << c.what;
        if (c.atPath) {
            EXPECT_EQ(readFile(notes.string()), *c.atPath) << c.what;
        }
        const auto aside = asideIn(folder, "notes.txt");
        ASSERT_EQ(aside.size(), c.aside ? 1u : 0u) << c.what;
        if (c.aside) {
            EXPECT_EQ(readFile(aside.front().string()), *c.aside) << c.what;
            EXPECT_NE(error.find(aside.front().string()), std::string::npos)
                << c.what << ": " << error;
            rm(aside.front().dir());
        }
        rm(notes);
    }
}

TEST_F(FileOperationsTest, AMoveBackupRemovesOnlyWhatItCopied) {
    const auto home = FilePath::directory(folder / "home");
    expectOnlyWhatWasCopiedGoes(home, [&](const FilePath& notes) {
        ::testing::internal::CaptureStdout();
        const auto saved = backup(notes, true, BackupOperation::move);
        MoveOutcome outcome{saved ? std::optional(readFile(saved->string())) : std::nullopt,
                            ::testing::internal::GetCapturedStdout()};
        emptyBackups();
        return outcome;
    });
}

TEST_F(FileOperationsTest, AMoveToAnotherFileSystemRemovesOnlyWhatItCopied) {
    const auto home = FilePath::directory(folder / "home");
    const auto moveAcross = [&](const FilePath& other) {
        expectOnlyWhatWasCopiedGoes(home, [&](const FilePath& notes) -> MoveOutcome {
            try {
                return {readFile(move(notes, other, true).string()), {}};
            } catch (const std::filesystem::filesystem_error& error) {
                return {std::nullopt, error.what()};
            }
        });
    };
    if (!onAnotherFileSystem(moveAcross)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

// A folder moved to another file system goes only as it was copied: a file added to it, or
// written in it, while it is copied keeps it where it is, whole, beside the copy.
TEST_F(FileOperationsTest, AFolderMovedAcrossGoesOnlyAsItWasCopied) {
    const auto album = folder / "album";
    const struct Case {
        const char* what;
        std::function<void()> meanwhile;
        bool moves;
        std::set<std::string> left;
    } cases[] = {
        {"nothing meanwhile", [] {}, true, {}},
        {"a file added",
         [&] { std::ofstream(album + "/b.jpg") << "b"; },
         false,
         {"a.jpg", "b.jpg"}},
        {"a file written",
         [&] { std::ofstream(album + "/a.jpg", std::ios::app) << "!"; },
         false,
         {"a.jpg"}},
    };
    const auto moveAcross = [&](const FilePath& other) {
        for (const auto& c : cases) {
            FilePath::directory(album);
            std::ofstream(album + "/a.jpg") << "a";
            const Meanwhile meanwhile([&](TransferStep step) {
                if (step == TransferStep::copyPlaced) {
                    c.meanwhile();
                }
                return 0;
            });
            bool moved = true;
            try {
                move(FilePath(album), other / "album", true);
            } catch (const std::filesystem::filesystem_error&) {
                moved = false;
            }
            EXPECT_EQ(moved, c.moves) << c.what;
            EXPECT_EQ(readFile((other / "album/a.jpg").string()), "a") << c.what;
            EXPECT_EQ(c.left.empty() ? std::set<std::string>{} : namesIn(album), c.left) << c.what;
            EXPECT_EQ(FilePath(album).exists(), !c.left.empty()) << c.what;
            rm(FilePath(album));
        }
    };
    if (!onAnotherFileSystem(moveAcross)) {
        GTEST_SKIP() << noSecondFileSystem;
    }
}

} // namespace
} // namespace kelvara
