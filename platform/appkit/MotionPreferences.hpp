#pragma once

namespace platform::appkit {

// The two system states that ask an application to keep motion down: the accessibility
// display option "reduce motion" (the workspace's) and low-power mode (the process's).
// Any thread reads. The desktop changes them and announces each change on the default
// notification centre under the name beside it.
namespace AccessibilityDisplayOptions {
inline constexpr const char* didChangeNotification =
    "NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification";
bool shouldReduceMotion();
// The desktop's side; announces nothing by itself.
void setShouldReduceMotion(bool reduce);
} // namespace AccessibilityDisplayOptions

namespace PowerState {
inline constexpr const char* didChangeNotification = "NSProcessInfoPowerStateDidChangeNotification";
bool isLowPowerModeEnabled();
// The desktop's side; announces nothing by itself.
void setLowPowerModeEnabled(bool enabled);
} // namespace PowerState

} // namespace platform::appkit
