#pragma once

#include "platform/displays/DisplayTypes.hpp"
#include "platform/displays/Geometry.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace platform::sim {

// What the simulated desktop accepts: well above the 16 displays the engine manages, and
// larger displays than any made, but no size that would overflow a picture of the desktop.
inline constexpr size_t kMaxDisplays = 64;
inline constexpr double kMaxDisplaySide = 16384; // points, each way
inline constexpr size_t kMaxDisplayNameLength = 128;
// How far from the origin a place on the desktop may be given, in points: far beyond any
// screen.
inline constexpr double kFarthestPoint = 1e6;

// A display as it is plugged into the simulated desktop.
struct DisplaySetup {
    std::string name = "Display";
    std::optional<displays::DisplayID> id{}; // assigned by the desktop when absent
    uint32_t vendor = 0x1E6D;
    uint32_t model = 0x5B09;
    uint32_t serial = 0;
    bool builtin = false;
    Size size{1920, 1080};
    std::optional<Point> position{}; // top-left global; right of the others when absent
    // The raw answer to whether the display is in a mirror set (0 and -1: not mirrored). A
    // display that joins a set answers 1 unless it was given another answer.
    int32_t mirrorSet = 0;
    // The display this one mirrors: plugging makes the two a mirror set, the new display
    // showing what that one shows, on its frame, with no screen of its own.
    displays::DisplayID mirrorsDisplay = 0;
    bool gammaReadable = true;
    bool hasUUID = true;
    std::optional<std::string> uuid{}; // made up from the display's identity when absent
    bool active = true;
    double menuBarHeight = 25; // the screen's visible frame leaves these out
    double dockHeight = 0;
    bool describesScreenNumber = true; // the screen's device description names the ID
};

} // namespace platform::sim
