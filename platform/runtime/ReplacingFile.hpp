#pragma once

#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/ItemState.hpp"
#include "platform/runtime/RenameKeeping.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::runtime {

// Whether a replacing write is on the disk when it reports success.
enum class Durability {
    unsynced, // every reader sees it at once; a power loss may still cost it
    synced,   // the file, then its folder, are synced: a power loss leaves the old or the new
};

// A new file written aside and put in the place of a name by one rename, so that a reader sees
// the old file or the whole new one and a crash never leaves a part-written file under the
// name. The file is made beside the name, in the same folder, as scrap (`nameBeside`:
// ".<name>.kelvara-scrap-XXXXXX"): by this write itself (never through a link), private to the
// user (0600 whatever the umask, until given other permissions), and claimed as long as it lives
// (`claimMade`), so that `clearAbandoned` takes only what a writer that died left behind.
// Whatever stood at the name, a link or a folder included, is replaced (or kept, when asked),
// never written through.
//
// The folder is a descriptor held open by the caller for the file's whole life (AT_FDCWD and a
// name relative to the working folder work too); names are single components.
class ReplacingFile {
public:
    // The file for `name` in the folder; nothing, with errno set, when it cannot be made.
    static std::optional<ReplacingFile> create(int folder, std::string_view name);
    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // A file never put in place is removed.
    ~ReplacingFile();

    bool write(std::string_view bytes);
    // Appends what is left to read from the descriptor (a copy of another file).
    bool writeFrom(int source);
    // Gives the file the permission bits (of 0777) of the open file `source`, in place of 0600.
    bool takePermissionsOf(int source);
    // The file as written so far (`ItemState`), as its name shows it once it is put in place,
    // until something else changes it; nothing, with errno set, when it cannot be looked at.
    std::optional<ItemState> state() const;
    // Renames the file onto its name, or onto another name in the same folder (one the content
    // chose), replacing what is there (`renameReplacing`) unless asked to keep it. False, with
    // errno set, when the bytes are not in place; the file is gone either way. In place, it
    // answers also where what stood at the name lies when that could not be wholly removed.
    bool putInPlace(Durability durability);
    Renamed putInPlace(Durability durability, std::string_view name,
                       Existing existing = Existing::replace);

private:
    ReplacingFile(int folder, std::string name, std::string temporary, FileDescriptor file);

    int folder_;
    std::string name_;
    std::string temporary_; // empty once put in place or moved from
    FileDescriptor file_;
};

// Replaces the file of that name in the folder, or at the path, by one holding the bytes, and
// tells `written`, when given, the state of the file it put in place. False, with errno set, when
// it could not; the old file is then as it was and nothing is left beside it.
bool replaceFile(int folder, std::string_view name, std::string_view bytes, Durability durability,
                 std::optional<ItemState>* written = nullptr);
bool replaceFile(const std::string& path, std::string_view bytes, Durability durability,
                 std::optional<ItemState>* written = nullptr);
inline bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                        Durability durability) {
    return replaceFile(path,
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       durability);
}

} // namespace platform::runtime
