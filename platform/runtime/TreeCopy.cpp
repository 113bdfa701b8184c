#include "platform/runtime/TreeCopy.hpp"

#include "platform/runtime/FileDescriptor.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::runtime {
namespace {

constexpr mode_t permissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

bool copyFile(int fromFolder, const std::string& from, int toFolder, const std::string& to,
              mode_t mode) {
    const auto source = openRegularFile(fromFolder, from);
    const FileDescriptor copy(::openat(toFolder, to.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                       S_IRUSR | S_IWUSR));
    return source && copy && copyAll(source.get(), copy.get()) &&
           ::fchmod(copy.get(), mode & permissionBits) == 0 && ::fsync(copy.get()) == 0;
}

bool copyLink(int fromFolder, const std::string& from, int toFolder, const std::string& to,
              off_t size) {
    std::vector<char> target(std::max<std::size_t>(static_cast<std::size_t>(size) + 1, PATH_MAX));
    const auto length = ::readlinkat(fromFolder, from.c_str(), target.data(), target.size());
    if (length < 0) {
        return false;
    }
    if (static_cast<std::size_t>(length) == target.size()) {
        errno = EAGAIN; // the link changed while it was read
        return false;
    }
    target[static_cast<std::size_t>(length)] = '\0';
    return ::symlinkat(target.data(), toFolder, to.c_str()) == 0;
}

bool copyFolder(int fromFolder, const std::string& from, int toFolder, const std::string& to,
                mode_t mode) {
    const FileDescriptor source(
        ::openat(fromFolder, from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!source || ::mkdirat(toFolder, to.c_str(), S_IRWXU) != 0) {
        return false;
    }
    const FileDescriptor copy(
        ::openat(toFolder, to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!copy) {
        return false;
    }
    for (const auto& entry : entryNames(source.get())) {
        if (!copyTree(source.get(), entry, copy.get(), entry)) {
            return false;
        }
    }
    // Its own permission bits only once it is filled: they may forbid writing into it.
    return ::fchmod(copy.get(), mode & permissionBits) == 0 && ::fsync(copy.get()) == 0;
}

} // namespace

bool copyTree(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    struct stat info {};
    if (::fstatat(fromFolder, from.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    switch (info.st_mode & S_IFMT) {
    case S_IFREG:
        return copyFile(fromFolder, from, toFolder, to, info.st_mode);
    case S_IFLNK:
        return copyLink(fromFolder, from, toFolder, to, info.st_size);
    case S_IFDIR:
        return copyFolder(fromFolder, from, toFolder, to, info.st_mode);
    default:
        errno = EINVAL;
        return false;
    }
}

} // namespace platform::runtime
