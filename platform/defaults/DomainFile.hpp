#pragma once

#include "platform/defaults/DomainChanges.hpp"
#include "platform/defaults/PlistValue.hpp"
#include "platform/runtime/ItemState.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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
// A file that does not parse is moved aside under a name that keeps every earlier one (a link
// is moved, the file at its end stays), provided it is still the file that was read: one put
// in its place meanwhile is read in turn. At a load the domain then starts empty; at a save the
// program's whole copy of the domain goes where it stood. A file that cannot be read (no
// permission, no descriptors, an I/O error) is left where it is and reported as unreadable; no
// save writes over it while it stays so.
class DomainFile {
public:
    enum class Status { Missing, Loaded, MovedAside, Unreadable };
    struct Contents {
        PlistValue::Dictionary values;
        Status status = Status::Missing;
    };
    // Every value the program holds for the domain: what it last read, with its changes since.
    using HeldValues = std::function<PlistValue::Dictionary()>;

    explicit DomainFile(std::filesystem::path path) : path_(std::move(path)) {}

    Contents load() const;
    // Writes the patch over the file as it stands, or `held` in the place of a file that no
    // longer parses. False when the changes are not on disk (the file could not be read, say);
    // the reason is logged with the system's error.
    bool save(const DomainPatch& patch, const HeldValues& held) const;
    const std::filesystem::path& path() const { return path_; }

    // Runs when a read has found that the file does not parse, before the file is moved aside:
    // a test changes the file at that moment here. Empty otherwise.
    static std::function<void()>& beforeMovingAside();

private:
    // What a read found; of a file moved aside, why it does not parse and where it went.
    struct Reading {
        Contents contents;
        std::string problem;
        std::string aside;
    };
    enum class Aside {
        moved,   // the file that was read is aside
        changed, // another file stood there by then, or none: what stands there now is read
        stays,   // it cannot be moved (errno says why)
    };

    Reading read() const;
    // Nothing when the file changed while it was found bad: it is to be read again.
    std::optional<Reading> readOnce() const;
    Aside moveAside(const runtime::ItemState& seen, std::string& aside) const;
    void putBack(const std::string& aside) const;
    std::string movedAsideLine(const Reading& reading) const;
    bool saveInPlaceOf(const Reading& reading, const std::filesystem::path& target,
                       const HeldValues& held) const;
    bool write(const std::filesystem::path& into, const PlistValue::Dictionary& values) const;

    std::filesystem::path path_;
};

} // namespace platform::defaults
