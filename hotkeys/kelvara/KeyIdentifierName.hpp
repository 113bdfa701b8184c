#pragma once

#include "platform/keyboard/LayoutKey.hpp"

#include <string>

namespace kelvara {

// The fixed name of a key in hotkey identifiers ("A", "1", "=", "⏎", "KEYPADENTER").
std::string identifierName(platform::keyboard::LayoutKey key);
// The name of a key as the current layout types it: what its US ANSI code types without
// modifiers, upper-cased by full Unicode case mapping ("ü" gives "Ü", "ß" gives "SS"), else
// its name in upper case; return and space as in identifierName.
std::string layoutIdentifierName(platform::keyboard::LayoutKey key);

} // namespace kelvara
