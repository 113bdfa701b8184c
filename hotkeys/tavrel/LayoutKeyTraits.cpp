#include "hotkeys/tavrel/LayoutKeyTraits.hpp"

#include <string_view>

namespace tavrel {

bool isFunctionKey(LayoutKey key) {
    const std::string_view n = platform::keyboard::name(key);
    if (n.size() < 2 || n.size() > 3 || n[0] != 'f') {
        return false;
    }
    for (char c : n.substr(1)) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool isLetter(LayoutKey key) {
    const std::string_view n = platform::keyboard::name(key);
    return n.size() == 1 && n[0] >= 'a' && n[0] <= 'z';
}

} // namespace tavrel
