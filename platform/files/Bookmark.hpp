#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::files {

using BookmarkData = std::vector<std::uint8_t>;

struct ResolvedBookmark {
    std::string path;
    bool isStale = false; // the item moved: a fresh bookmark should replace this one
};

// Security-scoped bookmarks: data that finds an item again in a later run. The data holds the
// item's path and its identity (device and inode); an item renamed or moved within its folder
// is still found, and the bookmark is then stale. Resolving grants the item to the sandbox.
// Nothing when the item does not exist.
std::optional<BookmarkData> makeBookmark(const std::string& path);
// Nothing when the data is not a bookmark or its item is gone.
std::optional<ResolvedBookmark> resolveBookmark(const BookmarkData& data);

} // namespace platform::files
