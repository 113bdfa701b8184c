#pragma once

#include <cstdint>
#include <string>

namespace platform::displays {

// The window server's name for one display; 0 is never a display.
using DisplayID = uint32_t;

// The result of a display-services call.
enum class DisplayError : int32_t {
    success = 0,
    failure = 1000,
    illegalArgument = 1001,
    invalidConnection = 1002,
    cannotComplete = 1004,
    notImplemented = 1006,
    rangeCheck = 1007,
    invalidOperation = 1010,
    noneAvailable = 1011,
};

// "failure (1000)": the error's name and its number.
std::string describe(DisplayError error);

// What a reconfiguration callback is told about one display.
namespace ReconfigurationFlags {
inline constexpr uint32_t beginConfiguration = 1 << 0;
inline constexpr uint32_t moved = 1 << 1;
inline constexpr uint32_t setMain = 1 << 2;
inline constexpr uint32_t setMode = 1 << 3;
inline constexpr uint32_t added = 1 << 4;
inline constexpr uint32_t removed = 1 << 5;
inline constexpr uint32_t enabled = 1 << 8;
inline constexpr uint32_t disabled = 1 << 9;
inline constexpr uint32_t mirrored = 1 << 10;
inline constexpr uint32_t unmirrored = 1 << 11;
inline constexpr uint32_t desktopShapeChanged = 1 << 12;
} // namespace ReconfigurationFlags

// Entries per channel of a gamma transfer table that a display keeps.
inline constexpr uint32_t kGammaTableCapacity = 256;

// The level of windows that shield the whole screen: above every ordinary window level
// (screen saver 1000 included) and below the cursor.
inline constexpr int32_t kShieldingWindowLevel = 2147483628;

} // namespace platform::displays
