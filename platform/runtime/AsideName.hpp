#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::runtime {

// Names of what stands beside a name while it is replaced, moved or removed:
// ".<name>.kelvara-<kind>-XXXXXX", six random letters and digits. The kind says what becomes of
// the item when the process that made it dies before it is done (`clearAbandoned`). A name too
// long to take the rest within the file system's 255 bytes is cut short at a character's start
// and followed by "~" and a digest of the whole name, so that every name, the longest included,
// has names beside it, and no two names share them.
enum class Beside {
    scrap, // a new item not yet in place (a copy being written), or an old one being removed
    aside, // a folder holding an item taken off its name, which goes back there
};

// A new name of that kind beside `name`; another at each call.
std::string nameBeside(std::string_view name, Beside kind);
// The kind of name `entry` is beside `name` (beside any name when `name` is empty); nothing when
// it is no name beside it.
std::optional<Beside> besideKind(std::string_view entry, std::string_view name = {});

} // namespace platform::runtime
