#pragma once

#include <string>
#include <string_view>

namespace platform::defaults {

// One step of a JSON pointer, as reports of dropped entries name them: "/" and the key, with
// "~" spelt "~0" and "/" spelt "~1".
inline std::string jsonPointerStep(std::string_view key) {
    std::string step = "/";
    for (char c : key) {
        step += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    }
    return step;
}

} // namespace platform::defaults
