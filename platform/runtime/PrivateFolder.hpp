#pragma once

#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/ReplacingFile.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::runtime {

// A folder of this user's alone, held open, for files that must stay inside it. Its place is
// checked once, when it is opened; every file in it is then reached through the folder held
// open, so whoever can rename the folders above it cannot swap another folder in afterwards.
// No link is followed, neither in the folder's own place nor in the place of a folder or file
// in it, so a link found there never leads a read or a write elsewhere. Names inside it are
// single components.
//
// Private means: a folder in its own place (not a link to one), owned by this user, and open to
// no one else at all: no reading, writing or searching for the group or others. Writing would
// let them plant or swap what the folder holds; reading or searching would tell them what it
// holds (the names of the user's backed-up files, the addresses the response cache fetched, the
// message ports) and reach any file in it that happens to be readable. The library's private
// folders (the response cache, the backups, the message ports) all need no more than that and
// all make their folder so themselves, so one strictness serves them all.
class PrivateFolder {
public:
    // The folder at the path; absent, with the reason in `problem`, when nothing is there, or a
    // link, or no folder, or one that is not private to this user.
    static std::optional<PrivateFolder> open(const std::string& path, std::string* problem);
    // The same, the folder made private to this user first when nothing is at the path (its
    // parent must exist). A folder that is there already is taken only as it is.
    static std::optional<PrivateFolder> make(const std::string& path, std::string* problem);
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
    // Replaces the file of that name by one holding the bytes, private to this user, by a
    // replacing write (`ReplacingFile`). A link in its place is replaced, never written through.
    // False, with the reason in `problem`, when the bytes are not in place.
    bool replace(std::string_view name, std::string_view bytes, Durability durability,
                 std::string* problem) const;
    // Clears what replacing writes of that name (of every name when empty) left when they were
    // cut short (`clearAbandoned`); a write in flight, here or in another process, keeps its file.
    void clearAbandoned(std::string_view name = {}) const;
    // The names of what the folder holds, "." and ".." aside; none when it cannot be listed.
    std::vector<std::string> names() const;

    const std::string& path() const { return path_; }
    // The folder held open, for opens, writes and renames relative to it.
    int descriptor() const { return descriptor_.get(); }

private:
    PrivateFolder(std::string path, FileDescriptor descriptor)
        : path_(std::move(path)), descriptor_(std::move(descriptor)) {}
    // The folder of that name in `parent` (AT_FDCWD: a path), checked; made first when
    // `makeMissing` and nothing is there.
    static std::optional<PrivateFolder> opened(int parent, std::string path,
                                               const std::string& name, std::string* problem,
                                               bool makeMissing);

    std::string path_;
    FileDescriptor descriptor_;
};

} // namespace platform::runtime
