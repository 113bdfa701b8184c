#pragma once

#include "foundation/FilePath.hpp"

#include <functional>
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
//
// A regular file is copied aside, beside the target, synced and renamed onto it, so that a
// copy, or a move to another file system, killed at any moment leaves the old target or the
// whole new file; what the killed copy left beside it (".<name>.XXXXXX") goes with the next
// copy to that name, or backup of the file at it. The copy takes the file's permission bits, not
// its owner, times or other links.
//
// A move to another file system removes the item only once its copy is in place, and only while
// it is what was copied: it is taken off its path in one step that replaces nothing (into a new
// folder beside it, `platform::runtime::AsideItem`), looked at there, and removed, or put back
// when it is another item, or something was written to it, added to it or removed from it since
// its copy began (`ItemState`); the move then fails and both stay. A write that reached it while
// it stood at its path is so either in the copy or still in the item at its path; one made
// after, through a descriptor opened before, goes with the removed item. An item put at the path
// meanwhile always stays. A folder moved to another file system is copied into the target
// first: killed in the copy, it leaves the whole folder and, at the target, part of the copy (its
// last file perhaps cut short); killed while it lies aside, the whole copy and the item in
// ".<name>.XXXXXX" beside its path. With `force` a target in its way is removed before the copy
// begins.
FilePath copy(const FilePath& source, const FilePath& destination, bool force = false);
FilePath move(const FilePath& source, const FilePath& destination, bool force = false);

enum class BackupOperation { copy, move };

// The stem without any earlier digest, "_", the content's SHA-256 and the extension; the plain
// name for a name without extension or a path that is not a regular file that can be read. A
// file that exists is hashed afresh; one that is gone keeps the digest remembered for its path.
std::string backupName(const FilePath& path);
FilePath backupPath(const FilePath& path);
// Puts a copy of the file (or, with `move`, the file) at its backup path; an existing backup
// is kept unless `force`, or unless it is not what its name promises: such a file is replaced.
// A backup is an item of this user, a regular file of one link (no other name leads to it),
// and under a name that carries a digest a regular file of that content (not a copy cut
// short). A copy is written aside in the backup folder, synced, and renamed onto the name of
// the content it copied, so that a crash never leaves part of a file under a backup's name; a
// file that changed since it was named is backed up under the name of what was copied, which
// is returned. With `move` a regular file is copied the same way, on its own file system too,
// and then removed as a move to another file system removes it: only while it is what was
// copied, else the backup fails and the file stays at its path (a rename would take the file
// along with any writer that holds it open, whose later writes would change the bytes under a
// name that says otherwise). Absent on failure, with the line "Backup error <reason>" on
// standard output; the backup folder must be a private folder of this user. The backup folder's
// index (`BackupIndex`) records the backup as the path's latest. Each backup or restore first
// clears what backups cut short left in the folder, and a backup what copies to the path cut
// short left beside it.
std::optional<FilePath> backup(const FilePath& path, bool force = false,
                               BackupOperation operation = BackupOperation::copy);
// Moves the path's latest backup back to the path, even after the file was edited; without a
// record of one, the backup its content names. Absent, the file at the path untouched, when
// there is no backup, the backup is not what its name promises (as for `backup`), the backup
// folder is not private to this user, or the move fails. From another file system the backup
// is copied aside as by `move`: a restore killed at any moment leaves the old file or the
// whole backup at the path.
std::optional<FilePath> restore(const FilePath& path, bool force = false);

// The moments between the steps of a move that removes its source once it is copied: the copy
// is in place and the source not yet taken off its path; the source is taken off its path and
// not yet looked at. A test makes something happen there; set while no move runs.
enum class MoveStep { copied, takenOff };
using MoveStepHook = std::function<void(MoveStep)>;
void onMoveStep(MoveStepHook hook);

} // namespace kelvara
