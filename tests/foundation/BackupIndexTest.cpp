/*
 * Tests that the backup index is ignored while other users can write to its folder. During that
 * time lookups return nothing, and forget and record leave the records as they were. This shows
 * once the folder's permissions go back to 0700.
 */
#include "foundation/BackupIndex.hpp"

#include "TemporaryFolder.hpp"
#include "foundation/FileOperations.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kelvara {
namespace {

// In a backup folder others can write to, the records are neither trusted nor changed.
TEST(BackupIndex, IsUnusedInABackupFolderOthersCanWrite) {
    testing::TemporaryFolder folder;
    const FilePath backups(folder / "backups");
    ::mkdir(backups.string().c_str(), 0700);
    FilePath::setBackups(backups);
    const FilePath notes(folder.write("notes.txt", "recorded"));
    const auto saved = backup(notes);
    ASSERT_TRUE(saved);
    const BackupIndex index(backups);
    ASSERT_EQ(index.backupName(notes), saved->name());

    // 0777 lets every user write the folder, so lookups from here give nullopt.
    ASSERT_EQ(chmod(backups.string().c_str(), 0777), 0);
    EXPECT_EQ(index.backupName(notes), std::nullopt);
    index.forget(notes);
    // Neither call changes the index: afterwards notes is still found and other.txt is not.
    index.record(FilePath(folder / "other.txt"), saved->name());
    ASSERT_EQ(chmod(backups.string().c_str(), 0700), 0);
    EXPECT_EQ(index.backupName(notes), saved->name());
    EXPECT_EQ(index.backupName(FilePath(folder / "other.txt")), std::nullopt);
}

} // namespace
} // namespace kelvara
