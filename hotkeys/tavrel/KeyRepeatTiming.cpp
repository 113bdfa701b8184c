/*
 * Turns the user's key-repeat preferences into durations, each computed on first call and cached
 * for the life of the process.
 */
#include "hotkeys/tavrel/KeyRepeatTiming.hpp"

#include "platform/keyboard/KeyRepeatPreferences.hpp"

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

std::chrono::nanoseconds fromUnits(double units, double floor) {
    // Example: 15 units give 0.225 s; a repeat preference of 1 is raised to its floor of 2, giving
    // 30 ms.
    const double seconds = std::max(units, floor) * 0.015;
    // Rounded to whole nanoseconds, so 15 units are exactly 225 ms.
    return std::chrono::nanoseconds(std::llround(seconds * 1e9));
}

} // namespace

std::chrono::nanoseconds initialKeyRepeatDelay() {
    static const auto delay =
        fromUnits(platform::keyboard::KeyRepeatPreferences::initialKeyRepeat(), 15);
    return delay;
}

std::chrono::nanoseconds keyRepeatInterval() {
    static const auto interval =
        fromUnits(platform::keyboard::KeyRepeatPreferences::keyRepeat(), 2);
    return interval;
}

} // namespace tavrel
