#include "platform/runtime/AsideItem.hpp"

#include "platform/runtime/MadeBeside.hpp"
#include "platform/runtime/RenameKeeping.hpp"
#include "platform/runtime/ScrapFolder.hpp"
#include "platform/runtime/StepHook.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::runtime {

std::optional<AsideItem> AsideItem::take(int folder, const std::string& name) {
    auto [held, base] = openFolderOf(folder, name);
    if (!held) {
        return std::nullopt;
    }
    if (base.empty() || base == "." || base == "..") {
        errno = EINVAL;
        return std::nullopt;
    }
    std::string asideName;
    auto aside = makeFolderBeside(held.get(), base, Beside::aside, asideName);
    if (!aside) {
        return std::nullopt;
    }
    // Into a folder just made for it: nothing there to replace, with or without a keeping rename.
    if (::renameat(held.get(), base.c_str(), aside.get(), base.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(held.get(), asideName.c_str(), AT_REMOVEDIR);
        errno = error;
        return std::nullopt;
    }
    auto place = name.substr(0, name.size() - base.size()) + asideName + "/" + base;
    return AsideItem(std::move(held), base, std::move(place), std::move(asideName),
                     std::move(aside));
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
    auto scrap = ScrapFolder::make(folder_.get(), name_);
    // Into a folder just made for it: nothing there to replace.
    if (!scrap ||
        ::renameat(aside_.get(), name_.c_str(), scrap->descriptor(), name_.c_str()) != 0) {
        return false;
    }
    release();
    StepHook<AsideStep>::reach(AsideStep::removing);
    return scrap->remove();
}

void AsideItem::release() {
    ::unlinkat(folder_.get(), asideName_.c_str(), AT_REMOVEDIR); // empty, or it stays
    asideName_.clear();
    aside_.close();
}

} // namespace platform::runtime
