#include "platform/runtime/MadeBeside.hpp"

#include "platform/runtime/RenameKeeping.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {
namespace {

constexpr int attempts = 100;

// The entry opened and locked, when it is a file or folder that no maker holds; nothing else is
// ever opened. Owns nothing when it is in use, gone, or another item than the one locked.
FileDescriptor lockAbandoned(int folder, const std::string& entry, struct stat& info) {
    struct stat named {};
    if (::fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(named.st_mode) || S_ISDIR(named.st_mode))) {
        return FileDescriptor();
    }
    FileDescriptor item(
        ::openat(folder, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!item || ::fstat(item.get(), &info) != 0 || info.st_dev != named.st_dev ||
        info.st_ino != named.st_ino || ::flock(item.get(), LOCK_EX | LOCK_NB) != 0 ||
        ::fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != info.st_dev || named.st_ino != info.st_ino) {
        return FileDescriptor();
    }
    return item;
}

// Whether others than its owner may rename the folder's entries: its group or anyone may write
// to it, and no sticky bit keeps each entry to its own owner. There another user can give a
// folder of the user's a name that looks like scrap. Also when the folder cannot be looked at.
bool othersRenameIn(int folder) {
    struct stat info {};
    return ::fstat(folder, &info) != 0 ||
           ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0);
}

struct Clearing {
    int folder;
    std::string_view name;
    bool removesScrap;
    std::vector<std::string> lyingAside;

    void clear(const std::string& entry);
    void bringBack(const std::string& entry, const FileDescriptor& aside);
};

void Clearing::clear(const std::string& entry) {
    const auto kind = besideKind(entry);
    struct stat info {};
    if (!kind || (*kind == Beside::scrap &&
                  (!removesScrap || (!name.empty() && !besideKind(entry, name))))) {
        return;
    }
    const auto item = lockAbandoned(folder, entry, info);
    if (!item) {
        return;
    }
    if (*kind == Beside::scrap) {
        removeHeld(folder, entry, item.get()); // the very item locked, whatever takes its name
    } else if (S_ISDIR(info.st_mode)) {
        bringBack(entry, item);
    }
}

// The item in an abandoned folder aside goes back to its name, when it is of the name cleared
// (or of a scrap file of it, which a keeping rename took aside); the folder goes when empty.
void Clearing::bringBack(const std::string& entry, const FileDescriptor& aside) {
    const auto inside = entryNames(aside.get());
    if (inside.empty()) {
        removeNameOf(folder, entry, aside.get());
        return;
    }
    const auto& item = inside.front();
    if (inside.size() != 1 || besideKind(entry, item) != Beside::aside ||
        !(name.empty() || item == name || besideKind(item, name))) {
        return;
    }
    if (!renameKeeping(aside.get(), item, folder, item)) {
        lyingAside.push_back(entry + "/" + item);
        return;
    }
    removeNameOf(folder, entry, aside.get());
    if (besideKind(item)) {
        clear(item);
    }
}

} // namespace

bool claimMade(const FileDescriptor& made) {
    if (::flock(made.get(), LOCK_EX | LOCK_NB) != 0) {
        return errno != EWOULDBLOCK;
    }
    struct stat info {};
    return ::fstat(made.get(), &info) == 0 && info.st_nlink > 0;
}

FileDescriptor makeFolderBeside(int folder, std::string_view name, Beside kind,
                                std::string& madeName) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        auto candidate = nameBeside(name, kind);
        if (::mkdirat(folder, candidate.c_str(), S_IRWXU) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return FileDescriptor();
        }
        FileDescriptor made(
            ::openat(folder, candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!made) {
            return made;
        }
        if (!claimMade(made)) {
            continue; // a cleaner removes it
        }
        if (::fchmod(made.get(), S_IRWXU) != 0) {
            const int error = errno;
            removeNameOf(folder, candidate, made.get());
            errno = error;
            return FileDescriptor();
        }
        madeName = std::move(candidate);
        return made;
    }
    errno = EEXIST;
    return FileDescriptor();
}

std::vector<std::string> clearAbandoned(int folder, std::string_view name,
                                        const std::function<bool(std::string_view entry)>& spare) {
    Clearing clearing{folder, name, !othersRenameIn(folder), {}};
    for (const auto& entry : entryNames(folder)) {
        if (!(spare && spare(entry))) {
            clearing.clear(entry);
        }
    }
    return std::move(clearing.lyingAside);
}

std::vector<std::string> clearAbandoned(const std::string& folderPath, std::string_view name) {
    const FileDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder ? clearAbandoned(folder.get(), name) : std::vector<std::string>{};
}

} // namespace platform::runtime
