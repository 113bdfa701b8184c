#pragma once

#include "platform/defaults/DomainChanges.hpp"
#include "platform/defaults/PlistValue.hpp"

#include <filesystem>

namespace platform::defaults {

// One domain's file, private to the user: the file 0600 and a folder it creates 0700,
// whatever the umask.
//
// A save writes a program's changes over what the file holds at that moment: under the lock
// that every save takes on the folder (`FolderLock`), it reads the file, applies the patch,
// builds the whole text and replaces the file by a synced replacing write
// (`runtime::ReplacingFile`). So another program's changes of other keys survive it, and a
// crash at any moment leaves either the old file or the new one; a load removes what saves cut
// short left beside the file, never another writer's save in flight. A settings file that is a
// symbolic link is written through to the file at the end of its links (the links stay), which
// the first save makes when it is missing.
//
// A file that does not parse is moved aside under a name that keeps every earlier one, and
// the domain starts empty. A file that cannot be read (no permission, no descriptors, an I/O
// error) is left where it is and reported as unreadable; no save writes over it while it stays
// so.
class DomainFile {
public:
    enum class Status { Missing, Loaded, MovedAside, Unreadable };
    struct Contents {
        PlistValue::Dictionary values;
        Status status = Status::Missing;
    };

    explicit DomainFile(std::filesystem::path path) : path_(std::move(path)) {}

    Contents load() const;
    // False when the changes are not on disk (the file could not be read, say); the reason is
    // logged with the system's error.
    bool save(const DomainPatch& patch) const;
    const std::filesystem::path& path() const { return path_; }

private:
    Contents read() const;
    bool moveAside(const std::string& reason) const;

    std::filesystem::path path_;
};

} // namespace platform::defaults
