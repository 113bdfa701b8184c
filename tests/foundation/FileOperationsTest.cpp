#include "foundation/FileOperations.hpp"

#include "TemporaryFolder.hpp"
#include "foundation/Digests.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kelvara {
namespace {

using testing::readFile;

class FileOperationsTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    FilePath backups{folder / "backups"};

    void SetUp() override {
        ::mkdir(backups.string().c_str(), 0700);
        FilePath::setBackups(backups);
    }
    FilePath write(const std::string& name, const std::string& content) {
        return FilePath(folder.write(name, content));
    }
};

TEST_F(FileOperationsTest, CopyOntoItselfKeepsTheFile) {
    const auto file = write("notes.txt", "keep me");
    EXPECT_EQ(copy(file, file, true), file);
    EXPECT_EQ(move(file, FilePath(folder.path()), true), file); // into its own folder
    EXPECT_EQ(copy(file, FilePath(folder.path() + "/./notes.txt"), true), file);
    std::filesystem::create_hard_link(file.string(), folder / "link.txt");
    EXPECT_EQ(copy(file, FilePath(folder / "link.txt"), true), file); // the same file
    EXPECT_EQ(readFile(file.string()), "keep me");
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

TEST_F(FileOperationsTest, AMissingSourceRemovesNothing) {
    const auto target = write("b.txt", "old");
    EXPECT_THROW(copy(FilePath(folder / "missing"), target, true),
                 std::filesystem::filesystem_error);
    EXPECT_THROW(move(FilePath(folder / "missing"), target, true),
                 std::filesystem::filesystem_error);
    EXPECT_EQ(readFile(target.string()), "old");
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

} // namespace
} // namespace kelvara
