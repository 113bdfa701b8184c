/*
 * Classifies layout keys: function-row keys through the keyboard module, letters by a single
 * lowercase name.
 */
#include "hotkeys/tavrel/LayoutKeyTraits.hpp"

#include <string_view>

namespace tavrel {

bool isFunctionKey(LayoutKey key) {
    return platform::keyboard::isFunctionRowKey(key);
}

bool isLetter(LayoutKey key) {
    const std::string_view n = platform::keyboard::name(key);
    return n.size() == 1 && n[0] >= 'a' && n[0] <= 'z';
}

} // namespace tavrel
