/*
 * Derives a display's name, UUID string and mirror state from the window server. A name comes
 * first from the display's screen, then from the built-in flag, the Sidecar serial number and the
 * product name, and finally falls back to "Screen" followed by the ID.
 */
#include "engine/DisplayIdentity.hpp"

#include "engine/NamePattern.hpp"
#include "platform/displays/DisplayServices.hpp"

#include <algorithm>

namespace noctavo {

namespace {

platform::displays::DisplayServices& server() {
    return platform::displays::DisplayServices::shared();
}

std::string nameFrom(const std::string& given, bool builtin) {
    // Any built-in panel, and the "Built-in Retina Display" name, becomes "Built-in Display"; a
    // name matching sidecar becomes "Sidecar Display".
    if (given == "Built-in Retina Display" || builtin) {
        return "Built-in Display";
    }
    return nameMatches(given, "sidecar") ? "Sidecar Display" : given;
}

} // namespace

bool isInMirrorSet(DisplayID id) {
    const int32_t set = server().isInMirrorSet(id);
    return set != 0 && set != -1;
}

std::string defaultName(DisplayID id) {
    const bool builtin = server().isBuiltin(id) == 1;
    if (auto screen = screenForDisplayID(id)) {
        return nameFrom(screen->localizedName(), builtin);
    }
    if (builtin) {
        return "Built-in Display";
    }
    if (server().serialNumber(id) == kSidecarSerialNumber) {
        return "Sidecar Display";
    }
    // A display that mirrors another has no screen of its own, yet it has a name, and the
    // name tells what kind of display it is.
    if (auto own = server().productName(id)) {
        return nameFrom(*own, false);
    }
    // For example, ID 5 with no screen and no product name gives "Screen 5".
    return "Screen " + std::to_string(id);
}

std::string displayUUID(DisplayID id) {
    return server().uuid(id).value_or(std::to_string(id));
}

ScreenPtr findPrimaryMirrorScreen(DisplayID id) {
    if (!isInMirrorSet(id)) {
        return nullptr;
    }
    const DisplayID mirrored = server().mirrorsDisplay(id);
    const auto active = activeDisplayIDs();
    // Nothing is returned when the mirrored display is not among the active ones, even though the
    // server names one.
    if (std::find(active.begin(), active.end(), mirrored) == active.end()) {
        return nullptr;
    }
    return screenForDisplayID(mirrored);
}

} // namespace noctavo
