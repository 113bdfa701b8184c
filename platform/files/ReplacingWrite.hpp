#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::files {

// Writes the bytes to a new file private to the user (0600) beside `path`, under a name no one
// can foresee, then renames it onto `path`. Whatever stood at `path`, a symbolic link
// included, is replaced, never written through, and no reader sees a part-written file. False
// when it could not (errno says why); `path` is then as it was and nothing is left beside it.
bool writeReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace platform::files
