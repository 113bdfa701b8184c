#pragma once

#include <optional>

namespace platform::keyboard {

// The user's key-repeat preferences "InitialKeyRepeat" and "KeyRepeat" as the standard
// user-defaults domain shows them (the system-wide values show through), in units of 15 ms.
// A missing value reads as 0. The simulation sets them in the global preferences, as the
// system does; any thread may read.
class KeyRepeatPreferences {
public:
    static constexpr const char* initialKeyRepeatKey = "InitialKeyRepeat";
    static constexpr const char* keyRepeatKey = "KeyRepeat";

    static double initialKeyRepeat();
    static double keyRepeat();
    static void setInitialKeyRepeat(std::optional<double> value);
    static void setKeyRepeat(std::optional<double> value);
};

} // namespace platform::keyboard
