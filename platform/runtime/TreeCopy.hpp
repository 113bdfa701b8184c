#pragma once

#include <string>

namespace platform::runtime {

// What a tree copy did: nothing went wrong (true), or the error, also left in errno, and the
// entry that could not be copied, as a path relative to the item copied (empty: the item
// itself, or the flush of the whole copy).
struct TreeCopied {
    int error = 0;
    std::string entry;
    explicit operator bool() const { return error == 0; }
};

// Copies the item of that name in `fromFolder` as it stands to `to` in `toFolder` (AT_FDCWD:
// paths), where nothing may stand: a regular file with its bytes and permission bits; a link as
// a link; a folder with all it holds and its permission bits. No link is followed. A file's
// bytes go through the kernel's own copy where it makes one, else through one buffer for the
// whole copy. Once all of it is written, the file system it is on is synced in one step
// (`FileSystemSyncCall`), so the copy is on the disk, every file and folder of it, when this
// answers; a write the system could not carry out fails it then. On failure (EINVAL: an item that
// is none of these, such as a FIFO or a device) what was copied so far stays, for the caller to
// remove: copies are made where no one sees them until whole.
TreeCopied copyTree(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// The sync of the file system a whole copy is written to, by the folder open as `folder`
// (`syncfs`). A test counts the syncs, looks at the copy then, or answers in the kernel's place:
// 0, or -1 with errno set, as a write the disk lost makes it fail (`StepHook<FileSystemSyncCall,
// std::optional<int>>`).
struct FileSystemSyncCall {
    int folder;
};

} // namespace platform::runtime
