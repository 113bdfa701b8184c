#pragma once

#include "platform/defaults/DomainChanges.hpp"
#include "platform/defaults/FolderLock.hpp"
#include "platform/defaults/PlistValue.hpp"
#include "platform/runtime/ItemState.hpp"

#include <chrono>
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
// A file that does not parse is read once more a moment later, as another program that rewrites
// it in place (empties it, then writes it, as a shell's `>` does) leaves it so for that moment.
// Only one that still fails and has not changed between the reads is moved aside, under a name
// that keeps every earlier one (a link is moved, the file at its end stays), and only while it
// is still the file that was read: one put in its place meanwhile is read in turn. A load does
// this under the same lock as a save, so no save finds the place empty while a file that
// changed meanwhile is aside on its way back. At a load the domain then starts empty; at a save
// the program's whole copy of the domain goes where it stood, and a save that fails to write it
// leaves it owed: the next one writes it over whatever stands there by then. A file that cannot
// be read (no permission, no descriptors, an I/O error) is left where it is and reported as
// unreadable; no save writes over it while it stays so.
//
// A save with nothing to write only checks the file, and takes the folder's lock only for one
// that no longer parses: a file that is the very one this program last read or wrote (the same
// file, size and modification time, `runtime::ItemState`) is not even read, and one that parses,
// or none, is read without the lock, which another program may hold for long.
class DomainFile {
public:
    enum class Status { Missing, Loaded, MovedAside, Unreadable };
    struct Contents {
        PlistValue::Dictionary values;
        Status status = Status::Missing;
    };
    // Every value the program holds for the domain: what it last read, with its changes since.
    using HeldValues = std::function<PlistValue::Dictionary()>;
    // The moments of a read and a save where a test makes another program act
    // (`runtime::StepHook`).
    enum class Step {
        reading,     // the file is about to be opened and read: each read, the second one too
        movingAside, // it still does not parse, unchanged, and is about to be moved aside
        movedAside,  // it lies aside, not yet checked against the file read nor put back
        writing,     // a replacing write is about to start; an error number fails it
    };

    // How long a file that does not parse is left before it is read again: long enough for
    // another program that is rewriting it in place to finish, short enough to go unnoticed.
    // Only such a file waits: a read that parses, every start and save of a sound file, goes on
    // at once.
    static constexpr std::chrono::milliseconds secondReadAfter{50};

    // The program's end, shared by its last loads and saves: all of them together wait for the
    // folders' locks no longer than `FolderLock::patience`, and what they cannot save is said to
    // be lost with the program, not kept in memory.
    struct End {
        FolderLock::Deadline giveUp;
    };

    explicit DomainFile(std::filesystem::path path) : path_(std::move(path)) {}

    Contents load(End* end = nullptr);
    // Writes the patch over the file as it stands, or `held` in the place of a file that no
    // longer parses. False when the changes are not on disk (the file could not be read, say);
    // the reason is logged with the system's error. Saves of one file run one at a time. An
    // empty patch, with no whole copy owed, only checks the file: it writes `held` in the place
    // of one that no longer parses, and nothing over one that parses nor where there is none.
    bool save(const DomainPatch& patch, const HeldValues& held, End* end = nullptr);
    const std::filesystem::path& path() const { return path_; }

private:
    // What a read found: of a file that parsed, its state as read; of a file moved aside, why
    // it does not parse, where it went and, when it is a link, the file at the end of its links;
    // of one left as it is, what it is (`problem`).
    struct Reading {
        Contents contents;
        std::optional<runtime::ItemState> state;
        std::string problem;
        std::string aside;
        std::string linkedFile;
    };
    // A file as one read saw it: its state, taken before its text.
    struct Look {
        runtime::ItemState state;
        std::string text;
    };
    enum class Aside {
        moved,   // the file that was read is aside
        changed, // another file stood there by then, or none: what stands there now is read
        stays,   // it cannot be moved (errno says why)
    };

    Reading read() const;
    // Nothing when the file changed while it was found bad: it is to be read again.
    std::optional<Reading> readOnce() const;
    // The file's text, or, when there is none to parse, what the read comes to in `instead`.
    std::optional<Look> look(Reading& instead) const;
    bool parse(const Look& look, Reading& reading) const;
    Reading leftAsItIs(const std::string& what) const;
    // Says that the file is left as it is, and what becomes of the changes meant for it.
    void sayLeftAsItIs(const Reading& reading, const char* changes) const;
    // True when a check is done without the folder's lock: nothing is there, the file is the
    // one last read or written, or it parses (or cannot be read at all, and is left so).
    bool checkedWithoutLock();
    Aside moveAside(const runtime::ItemState& seen, Reading& reading) const;
    void putBack(const std::string& aside) const;
    std::string movedAsideLine(const Reading& reading) const;
    bool saveInPlaceOf(const Reading& reading, const HeldValues& held);
    bool write(const std::filesystem::path& into, const PlistValue::Dictionary& values);

    std::filesystem::path path_;
    // The file as this program last read it whole or wrote it; none when it knows of none.
    std::optional<runtime::ItemState> lastSeen_;
    // The whole copy a save failed to write where a file found bad stood.
    bool wholeCopyOwed_ = false;
};

} // namespace platform::defaults
