#pragma once

#include <cstdint>

namespace platform::appkit {

// Window levels, lowest first.
namespace WindowLevel {
inline constexpr int normal = 0;
inline constexpr int floating = 3;
inline constexpr int modalPanel = 8;
inline constexpr int mainMenu = 24;
inline constexpr int statusBar = 25;
inline constexpr int popUpMenu = 101;
inline constexpr int screenSaver = 1000;
} // namespace WindowLevel

// Bits of a window's collection behaviour: how it takes part in spaces, the window cycle
// and full screen.
namespace CollectionBehavior {
inline constexpr uint64_t none = 0;
inline constexpr uint64_t canJoinAllSpaces = 1 << 0;
inline constexpr uint64_t moveToActiveSpace = 1 << 1;
inline constexpr uint64_t managed = 1 << 2;
inline constexpr uint64_t transient = 1 << 3;
inline constexpr uint64_t stationary = 1 << 4;
inline constexpr uint64_t participatesInCycle = 1 << 5;
inline constexpr uint64_t ignoresCycle = 1 << 6;
inline constexpr uint64_t fullScreenPrimary = 1 << 7;
inline constexpr uint64_t fullScreenAuxiliary = 1 << 8;
inline constexpr uint64_t fullScreenNone = 1 << 9;
inline constexpr uint64_t fullScreenAllowsTiling = 1 << 11;
inline constexpr uint64_t fullScreenDisallowsTiling = 1 << 12;
} // namespace CollectionBehavior

// Bits of a window's style.
namespace StyleMask {
inline constexpr uint64_t borderless = 0;
inline constexpr uint64_t titled = 1 << 0;
inline constexpr uint64_t closable = 1 << 1;
inline constexpr uint64_t miniaturizable = 1 << 2;
inline constexpr uint64_t resizable = 1 << 3;
inline constexpr uint64_t utilityWindow = 1 << 4;
inline constexpr uint64_t nonactivatingPanel = 1 << 7;
inline constexpr uint64_t fullSizeContentView = 1 << 15;
} // namespace StyleMask

// Whether other processes (screen capture, screen sharing) may read the window's content.
enum class SharingType { none = 0, readOnly = 1, readWrite = 2 };

// Accessibility roles and subroles that the windows use.
namespace AccessibilityRole {
inline constexpr const char* window = "AXWindow";
inline constexpr const char* popover = "AXPopover";
inline constexpr const char* standardWindowSubrole = "AXStandardWindow";
inline constexpr const char* unknownSubrole = "AXUnknown";
} // namespace AccessibilityRole

} // namespace platform::appkit
