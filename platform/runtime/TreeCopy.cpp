#include "platform/runtime/TreeCopy.hpp"

#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/StepHook.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::runtime {
namespace {

constexpr mode_t permissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

// One copy of a tree: the buffer its files share where the kernel copies none itself, and the
// first entry that could not be copied.
class TreeCopier {
public:
    // Copies `from` in its folder to `to` in its; `entry` is its path in the item the whole copy
    // began with (empty: that item).
    bool copy(int fromFolder, const std::string& from, int toFolder, const std::string& to,
              const std::string& entry);

    // The first failure, once `copy` answered false.
    const TreeCopied& failure() const { return failure_; }

private:
    bool copyFile(int fromFolder, const std::string& from, int toFolder, const std::string& to,
                  mode_t mode);
    bool copyFolder(int fromFolder, const std::string& from, int toFolder, const std::string& to,
                    mode_t mode, const std::string& entry);

    std::vector<char> buffer_;
    TreeCopied failure_;
};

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

bool TreeCopier::copy(int fromFolder, const std::string& from, int toFolder, const std::string& to,
                      const std::string& entry) {
    struct stat info {};
    bool copied = false;
    if (::fstatat(fromFolder, from.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        switch (info.st_mode & S_IFMT) {
        case S_IFREG:
            copied = copyFile(fromFolder, from, toFolder, to, info.st_mode);
            break;
        case S_IFLNK:
            copied = copyLink(fromFolder, from, toFolder, to, info.st_size);
            break;
        case S_IFDIR:
            copied = copyFolder(fromFolder, from, toFolder, to, info.st_mode, entry);
            break;
        default:
            errno = EINVAL;
        }
    }
    if (!copied && failure_.error == 0) { // the innermost entry that failed is the one to name
        failure_ = {errno != 0 ? errno : EIO, entry};
    }
    return copied;
}

bool TreeCopier::copyFile(int fromFolder, const std::string& from, int toFolder,
                          const std::string& to, mode_t mode) {
    const auto source = openRegularFile(fromFolder, from);
    const FileDescriptor copy(::openat(toFolder, to.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                       S_IRUSR | S_IWUSR));
    return source && copy && copyAll(source.get(), copy.get(), buffer_) &&
           ::fchmod(copy.get(), mode & permissionBits) == 0;
}

bool TreeCopier::copyFolder(int fromFolder, const std::string& from, int toFolder,
                            const std::string& to, mode_t mode, const std::string& entry) {
    const FileDescriptor source(
        ::openat(fromFolder, from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!source || ::mkdirat(toFolder, to.c_str(), S_IRWXU) != 0) {
        return false;
    }
    const FileDescriptor made(
        ::openat(toFolder, to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!made) {
        return false;
    }
    for (const auto& name : entryNames(source.get())) {
        if (!copy(source.get(), name, made.get(), name,
                  entry.empty() ? name : entry + "/" + name)) {
            return false;
        }
    }
    // Its own permission bits only once it is filled: they may forbid writing into it.
    return ::fchmod(made.get(), mode & permissionBits) == 0;
}

// Syncs the file system of the folder open as `folder`, once all the copy is written there:
// one flush for every file and folder of it, in place of one each. A write the system could not
// carry out since the folder was opened fails it (from Linux 5.8).
bool flush(const FileDescriptor& folder) {
    const int fd = folder.get();
    return StepHook<FileSystemSyncCall, std::optional<int>>::call(
               {fd}, [fd] { return ::syncfs(fd); }) == 0;
}

} // namespace

TreeCopied copyTree(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    // Opened before anything is written, so that the sync reports what fails from now on.
    const FileDescriptor target(::openat(toFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target) {
        return {errno, {}};
    }
    TreeCopier copier;
    if (!copier.copy(fromFolder, from, toFolder, to, {})) {
        return copier.failure();
    }
    if (!flush(target)) {
        return {errno, {}};
    }
    return {};
}

} // namespace platform::runtime
