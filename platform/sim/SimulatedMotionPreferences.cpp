#include "platform/sim/SimulatedMotionPreferences.hpp"

#include "platform/appkit/MotionPreferences.hpp"
#include "platform/notify/NotificationCenter.hpp"

namespace platform::sim {

using notify::NotificationCenter;

void SimulatedMotionPreferences::setReduceMotion(bool reduce) {
    appkit::AccessibilityDisplayOptions::setShouldReduceMotion(reduce);
    // Announced on the default centre, not the workspace's own: that is the centre the
    // application's animation settings observe for this option.
    NotificationCenter::defaultCenter().post(
        appkit::AccessibilityDisplayOptions::didChangeNotification);
}

void SimulatedMotionPreferences::setLowPowerMode(bool enabled) {
    appkit::PowerState::setLowPowerModeEnabled(enabled);
    NotificationCenter::defaultCenter().post(appkit::PowerState::didChangeNotification);
}

} // namespace platform::sim
