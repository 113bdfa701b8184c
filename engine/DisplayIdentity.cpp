#include "engine/DisplayIdentity.hpp"

#include "engine/NamePattern.hpp"
#include "platform/displays/DisplayServices.hpp"

#include <algorithm>

namespace noctavo {

namespace {

platform::displays::DisplayServices& server() {
    return platform::displays::DisplayServices::shared();
}

} // namespace

bool isInMirrorSet(DisplayID id) {
    const int32_t set = server().isInMirrorSet(id);
    return set != 0 && set != -1;
}

std::string defaultName(DisplayID id) {
    const bool builtin = server().isBuiltin(id) == 1;
    if (auto screen = screenForDisplayID(id)) {
        const auto& localized = screen->localizedName();
        if (localized == "Built-in Retina Display" || builtin) {
            return "Built-in Display";
        }
        return nameMatches(localized, "sidecar") ? "Sidecar Display" : localized;
    }
    if (builtin) {
        return "Built-in Display";
    }
    if (server().serialNumber(id) == kSidecarSerialNumber) {
        return "Sidecar Display";
    }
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
    if (std::find(active.begin(), active.end(), mirrored) == active.end()) {
        return nullptr;
    }
    return screenForDisplayID(mirrored);
}

} // namespace noctavo
