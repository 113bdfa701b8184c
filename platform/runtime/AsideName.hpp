#pragma once

#include <string>
#include <string_view>

namespace platform::runtime {

// Names of the files and folders that stand beside a name while they replace or move it:
// ".<name>.XXXXXX", six random letters and digits. A name too long to take the dot and the
// suffix within the file system's 255 bytes is cut short (at a character's start), so that every
// name, the longest included, has a name beside it.

// A new name beside `name`; another at each call.
std::string asideName(std::string_view name);
// True when `entry` is a name beside `name` (beside any name when `name` is empty).
bool isAsideNameOf(std::string_view entry, std::string_view name);

} // namespace platform::runtime
