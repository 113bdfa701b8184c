#pragma once

#include "platform/keyboard/LayoutKey.hpp"

namespace tavrel {

using LayoutKey = platform::keyboard::LayoutKey;

// F1 to F20, and no other key (the arrows are not function keys).
bool isFunctionKey(LayoutKey key);
// The 26 letters a to z.
bool isLetter(LayoutKey key);

} // namespace tavrel
