#include "platform/runtime/RenameKeeping.hpp"

#include "platform/runtime/AsideItem.hpp"
#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/StepHook.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace platform::runtime {
namespace {

constexpr int attempts = 100;

Renamed failed(int error, std::string itemKeptAt = {}) {
    errno = error;
    return {error, std::move(itemKeptAt), {}};
}

bool renameWith(int fromFolder, const std::string& from, int toFolder, const std::string& to,
                unsigned flag, RenameStep step) {
    if (const int answer = StepHook<RenameStep>::reach(step)) {
        errno = answer;
        return false;
    }
    return ::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), flag) == 0;
}

// What stands at `to` taken aside, the item put in its place, the old one removed; the old one
// put back when the item could not go.
Renamed replaceAside(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    auto old = AsideItem::take(toFolder, to);
    if (!old) {
        return errno == ENOENT ? renameKeeping(fromFolder, from, toFolder, to) : failed(errno);
    }
    auto placed = renameKeeping(fromFolder, from, toFolder, to);
    if (!placed) {
        if (!old->putBack()) {
            placed.oldKeptAt = old->place();
        }
        errno = placed.error;
        return placed;
    }
    // The item is in place: what of the old one cannot be removed stays aside.
    if (!old->remove()) {
        placed.oldKeptAt = old->place();
    }
    return placed;
}

// Removes the old item, held open as `old`, that an exchange left where the new one lay: through
// that descriptor, never another item put at that name meanwhile. What of it cannot be removed is
// taken aside beside the name it had, and where it lies returned; where even that fails, it stays
// where the new one lay, and `from` is returned.
std::string removeExchanged(int fromFolder, const std::string& from, const FileDescriptor& old,
                            int toFolder, const std::string& to) {
    if (removeHeld(fromFolder, from, old.get()) || errno == ENOENT) {
        return {};
    }
    const auto rest = AsideItem::takeAs(fromFolder, from, toFolder, to);
    return rest ? rest->place() : from;
}

} // namespace

bool renameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    return renameWith(fromFolder, from, toFolder, to, RENAME_NOREPLACE, RenameStep::keeping);
}

bool lacksKeepingRename(int error) {
    return error == EINVAL || error == ENOSYS;
}

Renamed renameKeeping(int fromFolder, const std::string& from, int toFolder,
                      const std::string& to) {
    if (renameNoReplace(fromFolder, from, toFolder, to)) {
        return {};
    }
    if (!lacksKeepingRename(errno)) {
        return failed(errno);
    }
    auto item = AsideItem::take(fromFolder, from);
    if (!item) {
        return failed(errno);
    }
    StepHook<RenameStep>::reach(RenameStep::takenAside);
    if (item->placeAt(toFolder, to)) {
        return {};
    }
    const int error = errno;
    return item->putBack() ? failed(error) : failed(error, item->place());
}

Renamed renameReplacing(int fromFolder, const std::string& from, int toFolder,
                        const std::string& to, Origin origin) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0) {
            return {};
        }
        if (errno != EISDIR && errno != ENOTDIR && errno != ENOTEMPTY && errno != EEXIST) {
            return failed(errno);
        }
        if (origin == Origin::existing) {
            return replaceAside(fromFolder, from, toFolder, to);
        }
        // Held before the exchange: once it lies where the new item lay, that name may be given
        // to another item before it is removed.
        const FileDescriptor old(::openat(toFolder, to.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!old) {
            if (errno == ENOENT) {
                continue; // it went meanwhile: a rename may do now
            }
            return failed(errno);
        }
        if (renameWith(fromFolder, from, toFolder, to, RENAME_EXCHANGE, RenameStep::exchanging)) {
            StepHook<RenameStep>::reach(RenameStep::exchanged);
            return {0, {}, removeExchanged(fromFolder, from, old, toFolder, to)};
        }
        if (lacksKeepingRename(errno)) {
            return replaceAside(fromFolder, from, toFolder, to);
        }
        if (errno != ENOENT) { // else the old one went meanwhile: a rename may do now
            return failed(errno);
        }
    }
    return failed(EBUSY);
}

Renamed renameMade(int fromFolder, const std::string& from, int toFolder, const std::string& to,
                   Existing existing) {
    return existing == Existing::keep
               ? renameKeeping(fromFolder, from, toFolder, to)
               : renameReplacing(fromFolder, from, toFolder, to, Origin::made);
}

} // namespace platform::runtime
