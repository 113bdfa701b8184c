/*
 * Classifies a display from patterns in its name and from the window server's serial, vendor and
 * built-in answers. supportsGammaByDefault is then derived from the other flags.
 */
#include "engine/DisplayKind.hpp"

#include "engine/DisplayIdentity.hpp"
#include "engine/NamePattern.hpp"
#include "platform/displays/DisplayServices.hpp"

namespace noctavo {

namespace {

constexpr uint32_t kDummyVendor = 0xF0F0;
constexpr uint32_t kSamsungVendor = 0x4C2D;

} // namespace

DisplayKind DisplayKind::classify(platform::displays::DisplayID id, const std::string& name) {
    auto& server = platform::displays::DisplayServices::shared();
    DisplayKind kind;
    kind.isSidecar =
        nameMatches(name, "sidecar|duet|ipad") || server.serialNumber(id) == kSidecarSerialNumber;
    kind.isAirplay = nameMatches(name, "airplay");
    const uint32_t vendor = server.vendorNumber(id);
    // A matching name or the dummy vendor marks a dummy unless the vendor is kSamsungVendor, and a
    // name matching "not a dummy" cancels it.
    if ((nameMatches(name, "dummy|[^u]28e850|^28e850") || vendor == kDummyVendor) &&
        vendor != kSamsungVendor) {
        kind.isDummy = !nameMatches(name, "not a dummy");
    }
    kind.isVirtual = nameMatches(name, "usb|displaylink|dummy");
    kind.isProjector = nameMatches(name, "projector|optoma|epson|crestron");
    kind.isBuiltin = server.isBuiltin(id) == 1;
    // Dummy and built-in flags are not consulted here, but a name containing "dummy" still rules
    // out gamma through isVirtual.
    kind.supportsGammaByDefault =
        !kind.isSidecar && !kind.isAirplay && !kind.isVirtual && !kind.isProjector;
    return kind;
}

} // namespace noctavo
