#include "platform/runtime/AsideItem.hpp"

#include "platform/runtime/AsideName.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::runtime {
namespace {

constexpr int attempts = 100;

std::atomic<bool> withoutKeepingRenames = false;

bool renameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    if (withoutKeepingRenames) {
        errno = EINVAL;
        return false;
    }
    return ::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0;
}

// True when the file system has no rename that keeps its target.
bool lacksKeepingRename(int error) {
    return error == EINVAL || error == ENOSYS;
}

// Removes the item, a folder with all it holds, never following a link.
bool removeTree(int folder, const std::string& name) {
    if (::unlinkat(folder, name.c_str(), 0) == 0) {
        return true;
    }
    if (errno != EISDIR) {
        return false;
    }
    const FileDescriptor inner(
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!inner) {
        return false;
    }
    bool emptied = true;
    for (const auto& entry : entryNames(inner.get())) {
        emptied = removeTree(inner.get(), entry) && emptied;
    }
    return emptied && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace

bool renameKeeping(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    if (renameNoReplace(fromFolder, from, toFolder, to)) {
        return true;
    }
    if (!lacksKeepingRename(errno)) {
        return false;
    }
    auto item = AsideItem::take(fromFolder, from);
    return item && item->placeAt(toFolder, to); // else it goes back as it leaves
}

std::optional<AsideItem> AsideItem::take(int folder, const std::string& name) {
    auto [held, base] = openFolderOf(folder, name);
    if (!held) {
        return std::nullopt;
    }
    if (base.empty() || base == "." || base == "..") {
        errno = EINVAL;
        return std::nullopt;
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        auto asideName = runtime::asideName(base);
        if (::mkdirat(held.get(), asideName.c_str(), S_IRWXU) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return std::nullopt;
        }
        FileDescriptor aside(::openat(held.get(), asideName.c_str(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // Into a folder just made for it: nothing there to replace, with or without a keeping
        // rename.
        if (aside && (renameNoReplace(held.get(), base, aside.get(), base) ||
                      (lacksKeepingRename(errno) &&
                       ::renameat(held.get(), base.c_str(), aside.get(), base.c_str()) == 0))) {
            // Where it lies, for messages: beside its name, as the name was given.
            auto place = name.substr(0, name.size() - base.size()) + asideName + "/" + base;
            return AsideItem(std::move(held), base, std::move(place), std::move(asideName),
                             std::move(aside));
        }
        const int error = errno;
        ::unlinkat(held.get(), asideName.c_str(), AT_REMOVEDIR);
        errno = error;
        return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

AsideItem::AsideItem(FileDescriptor folder, std::string name, std::string place,
                     std::string asideName, FileDescriptor aside)
    : folder_(std::move(folder)), name_(std::move(name)), place_(std::move(place)),
      asideName_(std::move(asideName)), aside_(std::move(aside)) {}

AsideItem::AsideItem(AsideItem&& other) noexcept
    : folder_(std::move(other.folder_)), name_(std::move(other.name_)),
      place_(std::move(other.place_)), asideName_(std::exchange(other.asideName_, {})),
      aside_(std::move(other.aside_)) {}

AsideItem::~AsideItem() {
    if (!asideName_.empty()) {
        const int error = errno;
        putBack();
        errno = error;
    }
}

bool AsideItem::putBack() {
    return placeAt(folder_.get(), name_);
}

bool AsideItem::placeAt(int folder, const std::string& name) {
    if (renameNoReplace(aside_.get(), name_, folder, name)) {
        release();
        return true;
    }
    if (!lacksKeepingRename(errno)) {
        return false;
    }
    struct stat item {};
    if (::fstatat(aside_.get(), name_.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (S_ISDIR(item.st_mode)) {
        // A rename replaces an empty folder only: one made for it here, or put in its place.
        if (::mkdirat(folder, name.c_str(), S_IRWXU) != 0) {
            return false;
        }
        if (::renameat(aside_.get(), name_.c_str(), folder, name.c_str()) != 0) {
            const int error = errno;
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
            errno = error;
            return false;
        }
    } else if (::linkat(aside_.get(), name_.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(aside_.get(), name_.c_str(), 0); // the name aside, which no one else uses
    } else {
        return false;
    }
    release();
    return true;
}

bool AsideItem::remove() {
    if (!removeTree(aside_.get(), name_)) {
        return false;
    }
    release();
    return true;
}

void AsideItem::release() {
    ::unlinkat(folder_.get(), asideName_.c_str(), AT_REMOVEDIR);
    asideName_.clear();
    aside_.close();
}

void answerAsWithoutKeepingRenames(bool without) {
    withoutKeepingRenames = without;
}

} // namespace platform::runtime
