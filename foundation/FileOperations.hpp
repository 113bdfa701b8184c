#pragma once

#include "foundation/FilePath.hpp"

#include <optional>

namespace kelvara {

// Removing, copying and moving items, and content-named backups in the backup folder
// (`FilePath::backups()`). rm, copy and move throw std::filesystem::filesystem_error.

// Removes whatever is at the path, a folder with all it holds; nothing there is no error.
void rm(const FilePath& path);
// Copies or moves the item to the destination, or into it when it is a folder; returns where
// the item now is. A link is the item itself, never what it points to. Without `force` an
// existing target fails; with it, the target is replaced (only once the source is known to
// exist). A destination or target that is the source itself (the same file, folder or link,
// also by another name) is left untouched and the source returned. A folder is never put
// inside itself, nor a target replaced that holds the source or that the source links to:
// both fail as an invalid argument before anything is made or removed.
FilePath copy(const FilePath& source, const FilePath& destination, bool force = false);
FilePath move(const FilePath& source, const FilePath& destination, bool force = false);

enum class BackupOperation { copy, move };

// The stem without any earlier digest, "_", the content's SHA-256 and the extension; the plain
// name for a name without extension or a path that is not a regular file that can be read. A
// file that exists is hashed afresh; one that is gone keeps the digest remembered for its path.
std::string backupName(const FilePath& path);
FilePath backupPath(const FilePath& path);
// Puts a copy of the file (or, with `move`, the file) at its backup path; an existing backup
// is kept unless `force`, or unless its name carries a digest that its content does not have
// (a copy cut short, say): such a file is replaced. A copy is written aside in the backup
// folder, synced, and renamed onto the name of the content it copied, so that a crash never
// leaves part of a file under a backup's name; a file that changed since it was named is
// backed up under the name of what was copied, which is returned. Absent on failure, with the
// line "Backup error <reason>" on standard output; the backup folder must be a private folder
// of this user. The backup folder's index (`BackupIndex`) records the backup as the path's
// latest.
std::optional<FilePath> backup(const FilePath& path, bool force = false,
                               BackupOperation operation = BackupOperation::copy);
// Moves the path's latest backup back to the path, even after the file was edited; without a
// record of one, the backup its content names. Absent, the file at the path untouched, when
// there is no backup, the backup's content is not the one its name carries, the backup folder
// is not private to this user, or the move fails.
std::optional<FilePath> restore(const FilePath& path, bool force = false);

} // namespace kelvara
