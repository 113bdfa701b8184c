#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::runtime {

// An open file descriptor, closed when its owner goes; a negative one owns nothing.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes it now: false, with errno set, when the close reports an error (a write the file
    // system delayed may fail only there).
    bool close();

private:
    int fd_;
};

// Whether an open takes a link at the name to the file at its end.
enum class Links {
    refused,  // the file in its own place only: a link fails the open (ELOOP)
    followed, // as any program opens a path a person gave it
};

// The regular file of that name in the folder (AT_FDCWD: a path), opened for reading without
// waiting (a FIFO would otherwise hold the open until a writer came), in its own place unless
// links are followed. Owns nothing otherwise, errno saying why: the open's error (ELOOP for a
// refused link, ENOENT when nothing is there), or EINVAL for anything there that is not a
// regular file.
FileDescriptor openRegularFile(int folder, const std::string& name, Links links = Links::refused);
// The regular file at the path opened for writing and emptied, or made as an ordinary open
// makes it when nothing is there, a link followed to its end. Never waits: anything else at
// the path (a FIFO, a device, a folder) is refused before it is opened, and one that takes the
// file's place meanwhile by the open or right after it (a FIFO is never waited on for a
// reader, nor written to). Owns nothing otherwise, errno saying why (EINVAL: not a regular
// file).
FileDescriptor openRegularFileForWriting(const std::string& path);
// The moment between that open's look at the path and the open itself, where a test puts
// something else in the file's place (`StepHook`).
enum class WriteOpenStep { looked };
// Reads from the descriptor to the end of the file, or until more than `limit` bytes are read
// (the text is then longer than the limit). Nothing on a read error, with errno set.
std::optional<std::string> readAll(int fd, std::size_t limit);
// Reads from the descriptor to the end of the file into the buffer, past interruptions, and
// hands each chunk read to `each` until it answers false. False on a read error, with errno set.
bool readChunks(int fd, std::span<char> buffer,
                const std::function<bool(std::string_view chunk)>& each);
// Reads exactly `length` bytes, past short reads and interruptions; false at the end of the file
// or on a read error.
bool readExactly(int fd, void* data, std::size_t length);
// The names of what the folder (AT_FDCWD: the working folder) holds, "." and ".." aside; none
// when it cannot be listed. The folder's descriptor stays as it was.
std::vector<std::string> entryNames(int folder);
// Writes the whole text, past short writes and interruptions; false on an error, with errno set.
bool writeAll(int fd, std::string_view text);
// Syncs the folder's entries (AT_FDCWD: the working folder), so that a rename in it survives a
// power loss; false, with errno set, when it cannot.
bool syncFolder(int folder);
// Appends what is left to read from `from` to `to`, through the kernel's own copy where it makes
// one (`copy_file_range`), else read and written through the buffer, grown when first needed and
// kept for the copies after; false on an error, with errno set.
bool copyAll(int from, int to, std::vector<char>& buffer);
// The same through a buffer of its own.
bool copyAll(int from, int to);
// Each call of the kernel's own copy that `copyAll` makes: up to `length` bytes from `from` to
// `to`, each at its offset. A test answers in the kernel's place as a file system may, with
// fewer bytes than asked, 0 at once, or an error part way (-1, errno set), for the life of a
// `StepHook<KernelCopyCall, std::optional<ssize_t>>`.
struct KernelCopyCall {
    int from;
    int to;
    std::size_t length;
};
// Removes the item of that name in the folder (AT_FDCWD: a path), a folder with all it holds,
// never following a link: every folder is walked through a descriptor held open, so nothing
// put in a folder's place meanwhile leads the removal elsewhere. An entry that another process
// removed during the walk is gone, as asked. False, with errno set, when some of it stays, or
// something put there meanwhile (ENOENT: nothing was there).
//
// A folder's own permission bits may forbid emptying it (a read-only folder, for a user who is
// not root): they stand for an item of the user's, whose removal then fails as the system's own
// would (`Permissions::asTheyAre`). An item this process made (a copy not yet in place) has the
// bits it copied and nothing to protect: each folder is given its owner's every right before it
// is emptied (`Permissions::overridden`), through a descriptor of it where it opens to be read,
// else by its name, never following a link (no /proc needed). That name lies in a folder only
// this user reaches (the copy's private scrap folder), where no one else can put another item.
enum class Permissions { asTheyAre, overridden };
bool removeItem(int folder, const std::string& name,
                Permissions permissions = Permissions::asTheyAre);
// Removes an item this process holds open as `held` (one it made or took aside), a folder with
// all it holds, and then its name in the folder: never the item the name leads to by then. A
// folder is emptied through the descriptor (`permissions` applies to what it holds, never to the
// folder itself), and its name removed as `removeNameOf` removes it. False, with errno set, when
// some of it stays.
bool removeHeld(int folder, const std::string& name, int held,
                Permissions permissions = Permissions::asTheyAre);
// Removes the name in the folder only while it still leads to the item held open as `held`, and
// a folder only while it is empty, as the system removes one: another process may have moved
// the item off its name and put something else there, which stays. An item no longer at its
// name counts as gone from it. False, with errno set, when the name stays and still leads to the
// item (ENOTEMPTY: a folder that holds something).
bool removeNameOf(int folder, const std::string& name, int held);
// The moment a removal has listed a folder and not yet removed what it holds, where a test
// removes or adds an entry, or answers an error that every entry of the folder then fails with,
// as for a folder this user may not change (`StepHook`).
enum class RemovalStep { listed };
// The folder that holds the path (relative to `folder`; AT_FDCWD: the working folder), opened
// only to pass through (`O_PATH`: for `*at` calls and `fstat`, which a folder this user may not
// list allows; listing and syncing it take a descriptor of their own), and the path's last
// component in it (empty for a path that ends with "/"). The descriptor owns nothing, errno set,
// when the folder cannot be opened.
std::pair<FileDescriptor, std::string> openFolderOf(int folder, const std::string& path);

} // namespace platform::runtime
