#pragma once

#include "foundation/FilePath.hpp"
#include "platform/runtime/PrivateFolder.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelvara {

// A folder of this user's alone, held open, for files that must stay inside it: the platform's
// private folder (`platform::runtime::PrivateFolder`, which says what private means and how the
// folder is held), named by a FilePath. No link is followed, neither in the folder's own place
// nor in the place of a folder or file opened in it. Names inside it are single components.
class PrivateFolder {
public:
    using Reading = platform::runtime::PrivateFolder::Reading;

    // The folder at the path; absent, with the reason in `problem`, when nothing is there, or a
    // link, or no folder, or one that is not private to this user.
    static std::optional<PrivateFolder> open(const FilePath& path, std::string* problem);
    // The folder of that name inside this one, made private to this user first when missing.
    std::optional<PrivateFolder> folder(std::string_view name, std::string* problem) const;

    // The whole content of the regular file of that name, refused when it is longer than
    // `limit` bytes, a link, no regular file or cannot be read.
    Reading read(std::string_view name, std::size_t limit) const { return held_.read(name, limit); }
    // Replaces the file of that name by one holding the text, private to this user, by a
    // synced replacing write (`platform::runtime::ReplacingFile`): a crash leaves the old file
    // or the new one. A link in its place is replaced, never written through. False, with the
    // reason in `problem`, when the text is not on disk.
    bool replace(std::string_view name, std::string_view text, std::string* problem) const;
    // Removes what replacing writes of that name (of every name when empty) left when they were
    // cut short; a write in flight, here or in another process, keeps its file.
    void removeStaleTemporaries(std::string_view name) const { held_.removeStaleTemporaries(name); }

    const FilePath& path() const { return path_; }
    // The folder held open, for writes and renames relative to it.
    int descriptor() const { return held_.descriptor(); }

private:
    PrivateFolder(FilePath path, platform::runtime::PrivateFolder held)
        : path_(std::move(path)), held_(std::move(held)) {}

    FilePath path_;
    platform::runtime::PrivateFolder held_;
};

} // namespace kelvara
