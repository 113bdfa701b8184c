#pragma once

#include "platform/displays/DisplayTypes.hpp"

#include <string>

namespace noctavo {

// What kind of display this is, settled once from its name and what the window server says
// of it.
struct DisplayKind {
    bool isBuiltin = false;
    bool isSidecar = false; // an iPad used as a display
    bool isAirplay = false;
    bool isDummy = false;
    bool isVirtual = false; // USB, DisplayLink, "dummy" in the name
    bool isProjector = false;
    // The gamma way of dimming is possible (dummies and built-in panels do not count
    // against it).
    bool supportsGammaByDefault = false;

    static DisplayKind classify(platform::displays::DisplayID id, const std::string& name);
};

} // namespace noctavo
