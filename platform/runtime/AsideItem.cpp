/*
 * Takes an item off its name by renaming it into a folder made for it beside that name, then puts
 * it back, places it elsewhere or removes it through a scrap folder. `take` and `takeAs` go
 * through `of`, which opens the name's folder and splits off the last component, and then through
 * `keep`, which does the rename. A non-empty `asideName_` marks the item as still aside. `release`
 * clears that mark once the item has left, and the destructor puts back anything still aside.
 */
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
    auto item = of(folder, name);
    if (!item || !item->keep(item->folder_.get(), item->name_)) {
        return std::nullopt;
    }
    return item;
}

std::optional<AsideItem> AsideItem::takeAs(int fromFolder, const std::string& from, int folder,
                                           const std::string& name) {
    auto item = of(folder, name);
    if (!item || !item->keep(fromFolder, from)) {
        return std::nullopt;
    }
    return item;
}

std::optional<AsideItem> AsideItem::of(int folder, const std::string& name) {
    auto [held, base] = openFolderOf(folder, name);
    if (!held) {
        return std::nullopt;
    }
    // A path ending in a slash, such as "logs/", leaves an empty base and is refused here.
    if (base.empty() || base == "." || base == "..") {
        errno = EINVAL;
        return std::nullopt;
    }
    // Everything before the base, slash included: "logs/app.txt" gives "logs/", and "app.txt"
    // gives "". It only prefixes `place_`.
    auto given = name.substr(0, name.size() - base.size());
    return AsideItem(std::move(held), std::move(base), std::move(given));
}

AsideItem::AsideItem(FileDescriptor folder, std::string name, std::string given)
    : folder_(std::move(folder)), name_(std::move(name)), given_(std::move(given)) {}

// `asideName_` is exchanged rather than moved, so the moved-from object is surely empty and its
// destructor puts nothing back.
AsideItem::AsideItem(AsideItem&& other) noexcept
    : folder_(std::move(other.folder_)), name_(std::move(other.name_)),
      given_(std::move(other.given_)), place_(std::move(other.place_)),
      asideName_(std::exchange(other.asideName_, {})), aside_(std::move(other.aside_)) {}

bool AsideItem::keep(int fromFolder, const std::string& from) {
    // A nonzero answer from the test hook stands for the error a refusing folder would give.
    if (const int refused = StepHook<AsideStep>::reach(AsideStep::taking)) {
        errno = refused;
        return false;
    }
    std::string asideName;
    auto aside = makeFolderBeside(folder_.get(), name_, Beside::aside, asideName);
    if (!aside) {
        return false;
    }
    // Into a folder just made for it: nothing there to replace, with or without a keeping rename.
    if (::renameat(fromFolder, from.c_str(), aside.get(), name_.c_str()) != 0) {
        // Saved because cleanup may change errno. `removeNameOf` drops the new folder's name only
        // while it still names the held folder.
        const int error = errno;
        removeNameOf(folder_.get(), asideName, aside.get());
        errno = error;
        return false;
    }
    // With `given_` "logs/" this gives "logs/.app.txt.kelvara-aside-Ab12Cd/app.txt".
    place_ = given_ + asideName + "/" + name_;
    asideName_ = std::move(asideName);
    aside_ = std::move(aside);
    return true;
}

AsideItem::~AsideItem() {
    // Only an item still aside is put back. errno is kept so that a destructor running during
    // error handling leaves the caller's error intact.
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
    // Any other error, EEXIST included, leaves the item aside.
    if (!lacksKeepingRename(errno)) {
        return false;
    }
    // The fallback where `lacksKeepingRename` accepts the error: `mkdirat` and `linkat` both fail
    // on an existing name, so nothing is replaced.
    struct stat item {};
    if (::fstatat(aside_.get(), name_.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (S_ISDIR(item.st_mode)) {
        // A rename replaces an empty folder only: one made for it here, or put in its place.
        if (::mkdirat(folder, name.c_str(), S_IRWXU) != 0) {
            return false;
        }
        // On failure the folder just made is removed again, and the rename's error is reported.
        if (::renameat(aside_.get(), name_.c_str(), folder, name.c_str()) != 0) {
            const int error = errno;
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
            errno = error;
            return false;
        }
    } else if (::linkat(aside_.get(), name_.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(aside_.get(), name_.c_str(), 0); // the name aside, which no one else uses
    } else {
        // `linkat` failed, EEXIST among others; the item is still aside.
        return false;
    }
    release();
    return true;
}

// The item leaves the aside folder for a scrap folder before any deletion starts, and the aside
// folder is then released.
bool AsideItem::remove() {
    auto scrap = ScrapFolder::make(folder_.get(), name_, ScrapFolder::Holding::leaving);
    // Into a folder just made for it: nothing there to replace.
    if (!scrap ||
        ::renameat(aside_.get(), name_.c_str(), scrap->descriptor(), name_.c_str()) != 0) {
        return false;
    }
    release();
    // The hook's answer is ignored; it only marks the moment.
    StepHook<AsideStep>::reach(AsideStep::removing);
    // ENOENT counts as removed: another remover got there first.
    if (removeItem(scrap->descriptor(), name_) || errno == ENOENT) {
        return true;
    }
    const int error = errno;
    // `keep` moves what is left into a new aside folder beside `name_`. errno is restored to the
    // removal's error either way.
    if (!keep(scrap->descriptor(), name_)) {
        place_ = given_ + scrap->name() + "/" + name_; // where the next cleaner tries again
    }
    errno = error;
    return false;
}

void AsideItem::release() {
    // This must run before `aside_` closes, since `removeNameOf` reads the held descriptor.
    removeNameOf(folder_.get(), asideName_, aside_.get()); // empty, or it stays
    asideName_.clear();
    aside_.close();
}

} // namespace platform::runtime
