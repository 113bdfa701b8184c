#include "foundation/FileOperations.hpp"

#include "foundation/Memoizer.hpp"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what, const FilePath& one, const FilePath& other,
                       int error) {
    throw fs::filesystem_error(what, one.string(), other.string(),
                               std::error_code(error, std::generic_category()));
}

std::optional<std::pair<dev_t, ino_t>> identity(const FilePath& path) {
    struct stat info {};
    if (stat(path.string().c_str(), &info) != 0) {
        return std::nullopt;
    }
    return std::pair(info.st_dev, info.st_ino);
}

bool isSameItem(const FilePath& source, const FilePath& target) {
    const auto sourceIdentity = identity(source);
    const auto targetIdentity = identity(target);
    if (sourceIdentity && targetIdentity) {
        return *sourceIdentity == *targetIdentity;
    }
    std::error_code ignored;
    return fs::weakly_canonical(source.string(), ignored) ==
           fs::weakly_canonical(target.string(), ignored);
}

template <class Transfer>
FilePath transfer(const FilePath& source, const FilePath& destination, bool force, const char* what,
                  Transfer&& operation) {
    const auto target = destination.isDirectory() ? destination / source.name() : destination;
    if (isSameItem(source, target)) {
        return source;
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
    struct stat info {};
    if (lstat(folder.string().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return "the backup folder " + folder.string() + " is not a folder";
    }
    if (info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "the backup folder " + folder.string() + " is not private to this user";
    }
    return std::nullopt;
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
        if (const auto problem = backupFolderProblem(FilePath::backups())) {
            throw std::runtime_error(*problem);
        }
        const auto target = backupPath(path);
        if (target.exists()) {
            if (!force) {
                return target;
            }
            rm(target);
        }
        return operation == BackupOperation::copy ? copy(path, target) : move(path, target);
    } catch (const std::exception& error) {
        std::cout << "Backup error " << error.what() << std::endl;
        return std::nullopt;
    }
}

std::optional<FilePath> restore(const FilePath& path, bool force) {
    try {
        const auto source = backupPath(path);
        if (!source.exists()) {
            return std::nullopt; // nothing to restore: the file at the path stays as it is
        }
        return move(source, path, force);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace kelvara
