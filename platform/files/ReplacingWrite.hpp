#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::files {

// Replaces the file at `path` by a new one holding the bytes, written aside and renamed onto
// the name (`runtime::ReplacingFile`, unsynced: a cache entry or a download need not survive a
// power loss). Whatever stood at `path`, a symbolic link included, is replaced, never written
// through, and no reader sees a part-written file. False when it could not (errno says why);
// `path` is then as it was and nothing is left beside it.
bool writeReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace platform::files
