/*
 * Two process-wide atomic flags behind the reduce-motion and low-power accessors. Setting a flag
 * stores the value only.
 */
#include "platform/appkit/MotionPreferences.hpp"

#include <atomic>

namespace platform::appkit {

namespace {
// Atomic, so any thread may read these flags while the desktop writes them.
std::atomic<bool> reduceMotion{false};
std::atomic<bool> lowPowerMode{false};
} // namespace

bool AccessibilityDisplayOptions::shouldReduceMotion() {
    return reduceMotion.load();
}

void AccessibilityDisplayOptions::setShouldReduceMotion(bool reduce) {
    reduceMotion.store(reduce);
}

bool PowerState::isLowPowerModeEnabled() {
    return lowPowerMode.load();
}

void PowerState::setLowPowerModeEnabled(bool enabled) {
    lowPowerMode.store(enabled);
}

} // namespace platform::appkit
