#include "foundation/FileOperations.hpp"

#include "foundation/BackupIndex.hpp"
#include "foundation/Memoizer.hpp"
#include "foundation/PrivateFolder.hpp"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>

namespace kelvara {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what, const FilePath& one, const FilePath& other,
                       int error) {
    throw fs::filesystem_error(what, one.string(), other.string(),
                               std::error_code(error, std::generic_category()));
}

using Identity = std::pair<dev_t, ino_t>;

// The item a path names as copies, moves and removals take it: a link is the link itself, not
// what it points to.
std::optional<Identity> itemIdentity(const FilePath& path) {
    struct stat info {};
    if (lstat(path.string().c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Identity(info.st_dev, info.st_ino);
}

bool isSameItem(const FilePath& source, const FilePath& target) {
    const auto sourceIdentity = itemIdentity(source);
    const auto targetIdentity = itemIdentity(target);
    if (sourceIdentity && targetIdentity) {
        return *sourceIdentity == *targetIdentity;
    }
    std::error_code ignored;
    return fs::weakly_canonical(source.string(), ignored) ==
           fs::weakly_canonical(target.string(), ignored);
}

// True when the place, as the file system resolves it (links followed), is the item or lies
// somewhere below it, so that another spelling of a place (a "..", a link on the way) is seen
// through.
bool isAtOrBelow(const fs::path& place, const Identity& item) {
    std::error_code error;
    auto at = fs::weakly_canonical(place, error);
    for (; !error; at = at.parent_path()) {
        if (itemIdentity(FilePath(at.string())) == item) {
            return true;
        }
        if (at == at.parent_path()) {
            break;
        }
    }
    return false;
}

// True when the item lies somewhere below the folder. A link in the folder's place is no folder
// here: copies and moves take the link itself.
bool liesInside(const FilePath& item, const FilePath& folder) {
    struct stat info {};
    if (lstat(folder.string().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    return isAtOrBelow(item.dir().string(), Identity(info.st_dev, info.st_ino));
}

// True when removing the target would take the source, or what the source (a link) leads to,
// with it.
bool removalReachesSource(const FilePath& target, const FilePath& source) {
    const auto targetIdentity = itemIdentity(target);
    return targetIdentity && (isAtOrBelow(source.dir().string(), *targetIdentity) ||
                              isAtOrBelow(source.string(), *targetIdentity));
}

template <class Transfer>
FilePath transfer(const FilePath& source, const FilePath& destination, bool force, const char* what,
                  Transfer&& operation) {
    // The destination is the source (a folder too): asked before the name is appended, or a
    // folder would be copied into itself.
    if (isSameItem(source, destination)) {
        return source;
    }
    const auto target = destination.isDirectory() ? destination / source.name() : destination;
    if (isSameItem(source, target)) {
        return source;
    }
    // A folder copied into itself would copy its own copy without end, and replacing a target
    // that holds the source, or that the source links to, would remove the source or what it
    // stands for.
    if (liesInside(target, source) || (force && removalReachesSource(target, source))) {
        fail(what, source, target, EINVAL);
    }
    if (!source.exists()) {
        fail(what, source, target, ENOENT);
    }
    if (force) {
        rm(target);
    } else if (target.exists()) {
        fail(what, source, target, EEXIST);
    }
    operation(fs::path(source.string()), fs::path(target.string()));
    return target;
}

using Sha256 = std::optional<std::string> (FilePath::*)() const;

std::optional<std::string> contentDigest(const FilePath& path) {
    const Sha256 member = &FilePath::sha256;
    if (!path.exists()) {
        return memoized(path)[member];
    }
    // The content may have changed since it was last hashed: hash it now and remember that.
    auto digest = path.sha256();
    sharedMemoizationCache()->set({AnyHashable(path), AnyHashable(member, BytewiseHash{})},
                                  std::any(digest));
    return digest;
}

// The backup folder holds copies of the user's files: it must be theirs alone.
std::optional<std::string> backupFolderProblem(const FilePath& folder) {
    std::string problem;
    if (PrivateFolder::open(folder, &problem)) {
        return std::nullopt;
    }
    return "the backup folder " + problem;
}

} // namespace

void rm(const FilePath& path) {
    if (!path.exists()) {
        return;
    }
    fs::remove_all(path.string());
}

FilePath copy(const FilePath& source, const FilePath& destination, bool force) {
    return transfer(
        source, destination, force, "copy", [](const fs::path& from, const fs::path& to) {
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        });
}

FilePath move(const FilePath& source, const FilePath& destination, bool force) {
    return transfer(
        source, destination, force, "move", [](const fs::path& from, const fs::path& to) {
            std::error_code error;
            fs::rename(from, to, error);
            if (error.value() == EXDEV) { // another file system: copy, then remove the original
                fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
                fs::remove_all(from);
            } else if (error) {
                throw fs::filesystem_error("move", from, to, error);
            }
        });
}

std::string backupName(const FilePath& path) {
    const auto stem = path.stem();
    const auto extension = path.extension();
    const auto digest = stem && extension ? contentDigest(path) : std::nullopt;
    if (!digest) {
        return path.name();
    }
    std::string cleaned = *stem;
    const auto earlier = "_" + *digest;
    for (auto at = cleaned.find(earlier); at != std::string::npos; at = cleaned.find(earlier)) {
        cleaned.erase(at, earlier.size());
    }
    return cleaned + "_" + *digest + "." + *extension;
}

FilePath backupPath(const FilePath& path) {
    return FilePath::backups() / backupName(path);
}

std::optional<FilePath> backup(const FilePath& path, bool force, BackupOperation operation) {
    try {
        const auto backups = FilePath::backups();
        if (const auto problem = backupFolderProblem(backups)) {
            throw std::runtime_error(*problem);
        }
        const auto target = backupPath(path);
        if (target.name() == BackupIndex::folderName) {
            throw std::runtime_error("the name " + target.name() + " is kept for the index");
        }
        if (force || !target.exists()) {
            rm(target);
            if (operation == BackupOperation::copy) {
                copy(path, target);
            } else {
                move(path, target);
            }
        }
        BackupIndex(backups).record(path, target.name());
        return target;
    } catch (const std::exception& error) {
        std::cout << "Backup error " << error.what() << std::endl;
        return std::nullopt;
    }
}

std::optional<FilePath> restore(const FilePath& path, bool force) {
    try {
        const auto backups = FilePath::backups();
        // Anyone who can write to the folder could have put there what would replace the file.
        if (backupFolderProblem(backups)) {
            return std::nullopt;
        }
        const BackupIndex index(backups);
        const auto recorded = index.backupName(path);
        const auto source = recorded ? backups / *recorded : backupPath(path);
        if (!source.exists()) {
            return std::nullopt; // nothing to restore: the file at the path stays as it is
        }
        const auto restored = move(source, path, force);
        index.forget(path);
        return restored;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace kelvara
