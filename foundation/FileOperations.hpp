#pragma once

#include "foundation/FilePath.hpp"

#include <optional>

namespace kelvara {

// Removing, copying and moving items, and content-named backups in the backup folder
// (`FilePath::backups()`). rm, copy and move throw std::filesystem::filesystem_error.

// Removes whatever is at the path, a folder with all it holds, never following a link; nothing
// there is no error, and neither is an entry that another process removed meanwhile. Fails when
// something stays at the path.
void rm(const FilePath& path);
// Copies or moves the item to the destination, or into it when it is a folder; returns where
// the item now is. A link is the item itself, never what it points to. Without `force` an
// existing target fails; with it, the target is replaced, and only by a whole new item: the old
// one goes in the step that puts the new one in place, or once it is in place, never before (a
// missing or unreadable source fails with nothing touched). A destination or target that is the
// source itself (the same file, folder or link, also by another name) is left untouched and the
// source returned. A folder is never put inside itself, nor a target replaced that holds the
// source or that the source links to: both fail as an invalid argument before anything is made
// or removed.
//
// A copy, or a move to another file system, is made beside the target where no one sees it, and
// put at the target whole in one step: a regular file is written aside (`ReplacingFile`) and
// renamed onto it; anything else (a folder with all it holds, links as links, permission bits
// kept) is copied into a scrap folder beside the target (`ScrapFolder`) and renamed from there:
// where nothing stands at the target, or, with `force`, exchanged with what stands there, which
// then goes with the scrap folder. A target that appears meanwhile makes a copy without `force`
// fail, untouched. A copy that fails is removed through the folder it made, held open since,
// and what an exchange took off the target through a descriptor held before it: a folder that
// another process puts at either name meanwhile stays whole. Every copy is synced, and so is its
// name once it is in place (before a move removes its source), so a copy or move killed at any
// moment leaves the old target or the whole new item; a copy into a folder this user may write
// but not read (a drop box), whose names cannot be synced, fails before anything is made there.
// A move on one file system is one rename: with `force`, where a rename cannot replace what
// stands at the target (a folder, or a folder onto a file), that is taken aside first, and
// removed once the item is in its place, or put back.
//
// A move to another file system removes the item only once its copy is in place, and only while
// it is what was copied: it is taken off its path in one step that replaces nothing (into a new
// folder beside it, `platform::runtime::AsideItem`), looked at there, and removed, or put back
// when it is another item, or something was written to it, added to it or removed from it since
// its copy began (`ItemState`); the move then fails and both stay. A write that reached it while
// it stood at its path is so either in the copy or still in the item at its path; one made
// after, through a descriptor opened before, goes with the removed item. An item put at the path
// meanwhile always stays. What the look cannot see, since it changes neither a file's size nor
// its modification time, goes with the removed item: stores through a shared writable mapping
// whose pages were already dirty, and a write whose modification time was then put back. A
// refused move takes the item off its path for a moment: a writer that opens it by name then
// finds nothing there.
//
// What of the source cannot be removed (a folder this user may not empty) goes back to its path,
// as the system's own move leaves it, or stays aside where another item took the path meanwhile:
// the move fails, saying that the item was moved and where what is left of its source is. So
// does a copy or move whose item is in place when what stood at the target cannot be wholly
// removed: that lies aside beside the target (or, where it cannot even be taken aside, where the
// new item lay), where the error says; a move to another file system then keeps its source,
// and says so.
//
// What a copy or move killed in its course leaves beside a name (".<name>.kelvara-scrap-…",
// ".<name>.kelvara-aside-…") is cleared by the next copy, move, backup or restore of that name,
// once no process holds it (`platform::runtime::clearAbandoned`): scrap is removed, and an item
// that lay aside goes back to its name where nothing stands there; where something does, the
// log says where it lies. In a folder that others than its owner may write to, without the
// sticky bit, scrap stays: another user could have given a folder of the user's such a name. Each
// operation clears its names before it decides anything on them: the source, the destination, and
// then, where the destination is a folder, the target in it.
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
// name that says otherwise). A backup that replaces another (with `force`, or one not what its
// name promises) does so only with a whole new one, in one step; one that fails, a missing or
// unreadable file among the reasons, leaves the old one as it was. Absent on failure, with the
// line "Backup error <reason>" on standard output; the backup folder must be a private folder
// of this user. The backup folder's index (`BackupIndex`) records the backup as the path's
// latest. Each backup or restore first clears what backups and restores cut short left in the
// folder, and a backup what copies and moves of the path cut short left beside it.
std::optional<FilePath> backup(const FilePath& path, bool force = false,
                               BackupOperation operation = BackupOperation::copy);
// Moves the path's latest backup back to the path, even after the file was edited; without a
// record of one, the backup its content names. Absent, the file at the path untouched, when
// there is no backup, the backup is not what its name promises (as for `backup`), the backup
// folder is not private to this user, or the move fails. From another file system the backup
// is copied aside as by `move`: a restore killed at any moment leaves the old file or the
// whole backup at the path.
std::optional<FilePath> restore(const FilePath& path, bool force = false);

// The moments of a copy or move where a test acts (`platform::runtime::StepHook`): a copy is
// written, not yet in place (a step that fails the copy with the error a test answers there);
// a move's copy is in place and its source not yet taken off its path; the source is taken off
// its path and not yet looked at.
enum class TransferStep { copyWritten, copyPlaced, sourceTakenOff };

} // namespace kelvara
