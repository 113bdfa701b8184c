#pragma once

#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/RenameKeeping.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace platform::runtime {

// A new folder beside a name (`Beside::scrap`), private to the user and claimed while this
// object holds it (`claimMade`), for an item that must not show at the name until it is whole
// (a copy being made) or that is on its way out (an item being removed). It is removed through
// the descriptor that holds it since it was made, never through its name, which another process
// may give to another folder meanwhile. A process killed while it holds one leaves it, with all
// it holds, to the next `clearAbandoned` of the name, which removes it (not in a folder others
// than its owner may rename entries in).
class ScrapFolder {
public:
    // What it is for, which decides how what it holds is removed.
    enum class Holding {
        copy,    // a copy made here, whose permission bits protect nothing until it is placed: it
                 // is removed whatever they are (a read-only folder copied, for a user who is
                 // not root)
        leaving, // an item on its way out, removed as its permission bits allow
    };

    // A folder beside `name` in the folder (AT_FDCWD: the working folder); nothing, with errno
    // set, when it cannot be made.
    static std::optional<ScrapFolder> make(int folder, std::string_view name, Holding holding);
    ScrapFolder(ScrapFolder&& other) noexcept;
    ScrapFolder& operator=(ScrapFolder&&) = delete;
    ScrapFolder(const ScrapFolder&) = delete;
    ScrapFolder& operator=(const ScrapFolder&) = delete;
    // Removes it with all it holds.
    ~ScrapFolder();

    // The folder held open, for making the item in it, and its name beside the name it was made
    // for (for messages).
    int descriptor() const { return scrap_.get(); }
    const std::string& name() const { return name_; }
    // Puts the item of that name in this folder at `to` in `toFolder` (on the same file system),
    // the folder this one was made in: only where nothing stands there, or in place of whatever
    // does (`renameReplacing`: the old one then goes with this folder, as an item leaving; what
    // of it cannot be removed lies aside beside `to`, or here where even that fails, and the
    // answer says where, relative to `toFolder`).
    Renamed place(const std::string& item, int toFolder, const std::string& to, Existing existing);
    // Removes it with all it holds now, through the folder held open, never another item put at
    // its name (`removeHeld`): false, with errno set, when some of it stays (it is then left to
    // the next cleaner).
    bool remove();

private:
    ScrapFolder(int folder, std::string name, FileDescriptor scrap, Holding holding);

    int folder_;
    Holding holding_;
    std::string name_; // its name in the folder; empty once removed or moved from
    FileDescriptor scrap_;
};

} // namespace platform::runtime
