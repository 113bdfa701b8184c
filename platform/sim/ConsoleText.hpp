#pragma once

#include <string>
#include <string_view>

namespace platform::sim {

// Text a person typed, made safe to print back: control bytes (C0, DEL, C1) and bytes that
// are not UTF-8 are written as \xNN, so an echo can never drive the terminal.
std::string printable(std::string_view text);

// An argument shown back in a message: printable, and cut after 64 bytes (at the end of a
// character) with "..." when it is longer.
std::string shownArgument(std::string_view text);

// Whether the text holds a byte that printable() would escape.
bool hasControlBytes(std::string_view text);

} // namespace platform::sim
