#include "platform/runtime/FileDescriptor.hpp"

#include "platform/runtime/StepHook.hpp"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace platform::runtime {

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    close();
}

bool FileDescriptor::close() {
    return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0;
}

namespace {

// The file, when it is a regular one; nothing otherwise, errno EINVAL.
FileDescriptor keptWhenRegular(FileDescriptor file) {
    struct stat info {};
    if (file && (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))) {
        errno = EINVAL;
        return FileDescriptor();
    }
    return file;
}

} // namespace

FileDescriptor openRegularFile(int folder, const std::string& name, Links links) {
    const int noLink = links == Links::refused ? O_NOFOLLOW : 0;
    return keptWhenRegular(FileDescriptor(
        ::openat(folder, name.c_str(), O_RDONLY | noLink | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)));
}

FileDescriptor openRegularFileForWriting(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return FileDescriptor();
    }
    StepHook<WriteOpenStep>::reach(WriteOpenStep::looked);
    // Emptied only once it is known to be a regular file; without a reader a FIFO fails the
    // open at once (ENXIO) instead of waiting for one.
    auto file = keptWhenRegular(FileDescriptor(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666)));
    if (file && ::ftruncate(file.get(), 0) != 0) {
        return FileDescriptor();
    }
    return file;
}

std::optional<std::string> readAll(int fd, std::size_t limit) {
    std::string text;
    char buffer[1 << 16];
    if (!readChunks(fd, buffer, [&](std::string_view chunk) {
            text.append(chunk);
            return text.size() <= limit;
        })) {
        return std::nullopt;
    }
    return text;
}

bool readChunks(int fd, std::span<char> buffer,
                const std::function<bool(std::string_view chunk)>& each) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        if (!each(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            return true;
        }
    }
}

bool readExactly(int fd, void* data, std::size_t length) {
    auto* at = static_cast<char*>(data);
    while (length > 0) {
        const ssize_t got = ::read(fd, at, length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        at += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

std::vector<std::string> entryNames(int folder) {
    std::vector<std::string> names;
    // The listing takes a descriptor of its own, which it closes.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0) {
            ::close(listing);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(entries);
    return names;
}

bool writeAll(int fd, std::string_view text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

namespace {

// What the kernel's own copy did with a file.
enum class KernelCopy { done, refused, failed };

// Whether the kernel's copy refused a pair of files it cannot copy between (another file
// system, a file system without it, a descriptor it does not take), which a read and a write
// still copy.
bool refusedByKernel(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF;
}

// Copies what is left of `from` to `to` without its bytes passing through this process. Refused
// also when nothing at all was copied: a file system may answer that a file of bytes it makes
// as it is read (such as /proc) is empty.
KernelCopy copyInKernel(int from, int to) {
    constexpr std::size_t chunk = std::size_t{1} << 30;
    for (bool copied = false;;) {
        const ssize_t done =
            StepHook<KernelCopyCall, std::optional<ssize_t>>::call({from, to, chunk}, [&] {
                return ::copy_file_range(from, nullptr, to, nullptr, chunk, 0);
            });
        if (done > 0) {
            copied = true;
        } else if (done == 0) {
            return copied ? KernelCopy::done : KernelCopy::refused;
        } else if (errno != EINTR) {
            // What a refusal leaves is copied on from where the kernel stopped.
            return refusedByKernel(errno) ? KernelCopy::refused : KernelCopy::failed;
        }
    }
}

} // namespace

bool copyAll(int from, int to, std::vector<char>& buffer) {
    const auto kernel = copyInKernel(from, to);
    if (kernel != KernelCopy::refused) {
        return kernel == KernelCopy::done;
    }
    if (buffer.empty()) {
        buffer.resize(std::size_t{1} << 18);
    }
    bool written = true;
    return readChunks(from, buffer,
                      [&](std::string_view chunk) { return written = writeAll(to, chunk); }) &&
           written;
}

bool copyAll(int from, int to) {
    std::vector<char> buffer;
    return copyAll(from, to, buffer);
}

bool syncFolder(int folder) {
    // Opened anew: the caller may hold it as AT_FDCWD, or only to pass through, neither of which
    // can be synced.
    const FileDescriptor own(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return own && (::fsync(own.get()) == 0 || errno == EINVAL);
}

namespace {

// The system's chmod of a name that refuses a link there (Linux 6.6), which the C library of
// older systems makes only through /proc.
#ifndef SYS_fchmodat2
#define SYS_fchmodat2 452
#endif

// The folder of that name opened to list and empty it, never through a link; with permissions
// overridden, given its owner's every right first, through the descriptor that holds this very
// folder where it opens to be read. One its owner may not even read gets them by its name first.
FileDescriptor openToEmpty(int folder, const std::string& name, Permissions permissions) {
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor inner(::openat(folder, name.c_str(), flags));
    if (permissions == Permissions::asTheyAre) {
        return inner;
    }
    if (!inner && errno == EACCES) {
        if (::syscall(SYS_fchmodat2, folder, name.c_str(), S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
            errno = EACCES; // the open's answer, also where the system has no such chmod
            return inner;
        }
        inner = FileDescriptor(::openat(folder, name.c_str(), flags));
    }
    if (inner && ::fchmod(inner.get(), S_IRWXU) != 0) {
        return FileDescriptor();
    }
    return inner;
}

// Removes what the folder open as `inner` holds: false, with errno set, when some of it stays.
bool emptyFolder(int inner, Permissions permissions) {
    const auto entries = entryNames(inner);
    if (const int refused = StepHook<RemovalStep>::reach(RemovalStep::listed)) {
        errno = refused;
        return false;
    }
    int failure = 0;
    for (const auto& entry : entries) {
        // An entry gone already, another remover's work, is removed all the same.
        if (!removeItem(inner, entry, permissions) && errno != ENOENT) {
            failure = errno;
        }
    }
    errno = failure;
    return failure == 0;
}

// The name's removal, once the item held is known as `item`.
bool removeNameOfItem(int folder, const std::string& name, const struct stat& item) {
    struct stat named {};
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (named.st_dev != item.st_dev || named.st_ino != item.st_ino) {
        return true; // moved off its name: what stands there now is another's
    }
    // What is put at the name after the look goes only if its mover could remove it too: an
    // empty folder (the system keeps one that holds something), or a file.
    return ::unlinkat(folder, name.c_str(), S_ISDIR(item.st_mode) ? AT_REMOVEDIR : 0) == 0 ||
           errno == ENOENT;
}

} // namespace

bool removeItem(int folder, const std::string& name, Permissions permissions) {
    if (::unlinkat(folder, name.c_str(), 0) == 0) {
        return true;
    }
    if (errno != EISDIR) {
        return false;
    }
    const auto inner = openToEmpty(folder, name, permissions);
    return inner && emptyFolder(inner.get(), permissions) &&
           ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

bool removeHeld(int folder, const std::string& name, int held, Permissions permissions) {
    struct stat item {};
    if (::fstat(held, &item) != 0) {
        return false;
    }
    if (S_ISDIR(item.st_mode)) {
        // Opened anew to be read: the caller may hold it only to keep it (O_PATH).
        const FileDescriptor inner(::openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!inner || !emptyFolder(inner.get(), permissions)) {
            return false;
        }
    }
    return removeNameOfItem(folder, name, item);
}

bool removeNameOf(int folder, const std::string& name, int held) {
    struct stat item {};
    return ::fstat(held, &item) == 0 && removeNameOfItem(folder, name, item);
}

std::pair<FileDescriptor, std::string> openFolderOf(int folder, const std::string& path) {
    const auto slash = path.rfind('/');
    const auto parent = slash == std::string::npos ? std::string(".")
                        : slash == 0               ? std::string("/")
                                                   : path.substr(0, slash);
    // Only to pass through: a folder that may be passed through but not listed, such as another
    // user's home of mode 0711, still leads to the name.
    return {FileDescriptor(::openat(folder, parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
            slash == std::string::npos ? path : path.substr(slash + 1)};
}

} // namespace platform::runtime
