/*
 * Records an item as a list of parts, one per stat: the item itself, then, for a folder, each
 * entry in name order, recursively, each marked by its path below the item. Sorting makes the
 * parts' order independent of listing order, so two unchanged looks compare equal.
 */
#include "platform/runtime/ItemState.hpp"

#include "platform/runtime/FileDescriptor.hpp"

#include <algorithm>
#include <fcntl.h>

namespace platform::runtime {

std::optional<ItemState> ItemState::of(int folder, const std::string& name) {
    ItemState state;
    if (!gather(folder, name, {}, state.parts_)) {
        return std::nullopt;
    }
    return state;
}

std::optional<ItemState> ItemState::ofOpen(int file) {
    struct stat info {};
    if (::fstat(file, &info) != 0) {
        return std::nullopt;
    }
    ItemState state;
    state.parts_.push_back(partOf({}, info));
    return state;
}

ItemState::Part ItemState::partOf(std::string place, const struct stat& info) {
    // Only the S_IFMT bits are kept, so a change of permissions alone does not count.
    Part part{std::move(place), info.st_dev, info.st_ino, info.st_mode & S_IFMT};
    // A folder's size and time are left at zero; its entries are compared instead.
    if (!S_ISDIR(info.st_mode)) {
        part.size = info.st_size;
        part.modifiedSeconds = info.st_mtim.tv_sec;
        part.modifiedNanoseconds = info.st_mtim.tv_nsec;
    }
    return part;
}

bool ItemState::gather(int folder, const std::string& name, const std::string& place,
                       std::vector<Part>& parts) {
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW records a link as itself rather than what it leads to.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    parts.push_back(partOf(place, info));
    if (!S_ISDIR(info.st_mode)) {
        return true;
    }
    const FileDescriptor inner(
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!inner) {
        return false;
    }
    auto names = entryNames(inner.get());
    std::sort(names.begin(), names.end());
    // all_of stops at the first entry that cannot be looked at.
    return std::all_of(names.begin(), names.end(), [&](const std::string& entry) {
        return gather(inner.get(), entry, place + "/" + entry, parts);
    });
}

} // namespace platform::runtime
