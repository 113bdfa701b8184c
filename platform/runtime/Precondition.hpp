#pragma once

#include <string_view>

namespace platform {

// Stops the process with a message: for states the program must never reach.
[[noreturn]] void preconditionFailure(std::string_view message);

inline void precondition(bool condition, std::string_view message) {
    if (!condition) {
        preconditionFailure(message);
    }
}

} // namespace platform
