#pragma once

#include "foundation/FilePath.hpp"
#include "platform/runtime/FileDescriptor.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelvara {

// A folder of this user's alone, held open, for files that must stay inside it: this user owns
// it and no one else may write to it. No link is followed, neither in the folder's own place
// nor in the place of a folder or file opened in it, so a link found there never leads a read
// or a write elsewhere. Names inside it are single components.
class PrivateFolder {
public:
    // The folder at the path; absent, with the reason in `problem`, when nothing is there, or a
    // link, or no folder, or one that is not private to this user.
    static std::optional<PrivateFolder> open(const FilePath& path, std::string* problem);
    // The folder of that name inside this one, made private to this user first when missing.
    std::optional<PrivateFolder> folder(std::string_view name, std::string* problem) const;

    struct Reading {
        enum class Status { missing, read, refused };
        Status status = Status::missing;
        std::string text; // the content once read; the reason when refused
    };
    // The whole content of the regular file of that name, refused when it is longer than
    // `limit` bytes, a link, no regular file or cannot be read.
    Reading read(std::string_view name, std::size_t limit) const;
    // Replaces the file of that name by one holding the text, private to this user, by a
    // synced replacing write (`platform::runtime::ReplacingFile`): a crash leaves the old file
    // or the new one. A link in its place is replaced, never written through. False, with the
    // reason in `problem`, when the text is not on disk.
    bool replace(std::string_view name, std::string_view text, std::string* problem) const;
    // Removes what replacing writes of that name (of every name when empty) left when they were
    // cut short; a write in flight, here or in another process, keeps its file.
    void removeStaleTemporaries(std::string_view name) const;

    const FilePath& path() const { return path_; }
    // The folder held open, for writes and renames relative to it.
    int descriptor() const { return descriptor_.get(); }

private:
    PrivateFolder(FilePath path, platform::runtime::FileDescriptor descriptor)
        : path_(std::move(path)), descriptor_(std::move(descriptor)) {}
    static std::optional<PrivateFolder>
    checked(FilePath path, platform::runtime::FileDescriptor descriptor, std::string* problem);

    FilePath path_;
    platform::runtime::FileDescriptor descriptor_;
};

} // namespace kelvara
