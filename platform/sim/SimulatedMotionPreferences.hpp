#pragma once

namespace platform::sim {

// The desktop changes the system states that ask for less motion (main thread). Each change
// is announced on the default notification centre, where applications listen for it.
namespace SimulatedMotionPreferences {
void setReduceMotion(bool reduce);
void setLowPowerMode(bool enabled);
} // namespace SimulatedMotionPreferences

} // namespace platform::sim
