/*
 * Makes and resolves bookmarks as JSON text holding an absolute path with the device and inode
 * that stat reports for it. Resolving checks the recorded path first, then looks for the same
 * identity among the entries of that path's parent folder, so an item renamed within the folder is
 * found and reported stale. Every resolved item is granted to the sandbox grants.
 */
#include "platform/files/Bookmark.hpp"

#include "platform/files/SandboxGrants.hpp"

#include <dirent.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace platform::files {
namespace {

struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const Identity&) const = default;
};

// Uses stat, so a symbolic link yields the identity of what it points to; nothing when the item
// cannot be stat'ed.
std::optional<Identity> identityOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Identity{static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino)};
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // A path with no slash, or whose only slash is its first character, belongs to the root: "/a"
    // gives "/", "/a/b" gives "/a".
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The entry of the folder that is the item with this identity, after a rename.
std::optional<std::string> findInFolder(const std::string& folder, const Identity& identity) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        // Avoids a doubled slash for entries of the root: "/" and "x" give "/x".
        const std::string path = (folder == "/" ? "" : folder) + "/" + name;
        if (name != "." && name != ".." && identityOf(path) == identity) {
            found = path;
            break;
        }
    }
    // Reached after a match or the end of the listing alike, so the folder is closed either way.
    closedir(directory);
    return found;
}

} // namespace

std::optional<BookmarkData> makeBookmark(const std::string& path) {
    const auto identity = identityOf(path);
    // A relative path is refused even when it exists.
    if (!identity || path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    const nlohmann::json bookmark{
        {"path", path}, {"device", identity->device}, {"inode", identity->inode}};
    const auto text = bookmark.dump();
    return BookmarkData(text.begin(), text.end());
}

std::optional<ResolvedBookmark> resolveBookmark(const BookmarkData& data) {
    // Parsed without exceptions: bad text gives a discarded value, which is not an object and so
    // is refused below; negative or fractional numbers fail the unsigned checks.
    const auto bookmark = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (!bookmark.is_object() || !bookmark.contains("path") || !bookmark["path"].is_string() ||
        !bookmark.contains("device") || !bookmark["device"].is_number_unsigned() ||
        !bookmark.contains("inode") || !bookmark["inode"].is_number_unsigned()) {
        return std::nullopt;
    }
    const auto path = bookmark["path"].get<std::string>();
    const Identity identity{bookmark["device"].get<std::uint64_t>(),
                            bookmark["inode"].get<std::uint64_t>()};
    std::optional<ResolvedBookmark> resolved;
    if (identityOf(path) == identity) {
        resolved = ResolvedBookmark{path, false};
    } else if (auto moved = findInFolder(folderOf(path), identity)) {
        resolved = ResolvedBookmark{*moved, true};
    }
    if (resolved) {
        SandboxGrants::shared().grant(resolved->path);
    }
    return resolved;
}

} // namespace platform::files
