#pragma once

#include "foundation/ByteText.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kelvara {

// Reaching folders and files outside the sandbox: the user chooses them in an open panel, a
// security-scoped bookmark of the choice is kept in the user defaults (standard domain), and
// later runs reach the location again through that bookmark. Locations are absolute paths.

// The bookmark key of a location: SHA-1 of its path, then "-BookmarkData" ("-BookmarkData"
// alone without a location).
std::string bookmarkKey(const std::optional<std::string>& path);

// Open panels for one folder, or for one file or folder. On confirmation the choice is
// bookmarked (under `key`, else under its own path's key) and returned; main thread.
std::optional<std::string> askForDirectory(const std::string& message, const std::string& prompt,
                                           const std::string& startFolder,
                                           const std::optional<std::string>& key = std::nullopt);
std::optional<std::string> askForFile(const std::string& message, const std::string& prompt,
                                      const std::string& startFolder,
                                      const std::optional<std::string>& key = std::nullopt);

void saveBookmark(const std::string& path, const std::optional<std::string>& key = std::nullopt);
// The location of a stored bookmark; a stale one is replaced by a fresh one first.
std::optional<std::string> loadBookmark(const std::optional<std::string>& path,
                                        const std::optional<std::string>& key = std::nullopt);

// Runs the action with access to the location, or to the user's choice in its place when no
// bookmark of it exists; nothing when there is no location or the sandbox refuses it.
template <class T>
std::optional<T> withSecurityScopedAccess(const std::string& path, const std::string& message,
                                          const std::function<T(const std::string&)>& action);

// Whether the sandbox lets this process reach the location now (a choice or a resolved
// bookmark granted it); for the template above.
bool startAccessingSecurityScopedResource(const std::string& path);
void stopAccessingSecurityScopedResource(const std::string& path);

template <class T>
std::optional<T> withSecurityScopedAccess(const std::string& path, const std::string& message,
                                          const std::function<T(const std::string&)>& action) {
    auto location = loadBookmark(path);
    if (!location) {
        location = askForFile(message, "Choose", path);
    }
    if (!location || !startAccessingSecurityScopedResource(*location)) {
        return std::nullopt;
    }
    struct Stop {
        const std::string& path;
        ~Stop() { stopAccessingSecurityScopedResource(path); }
    } stop{*location};
    return action(*location);
}

} // namespace kelvara
