#include "tests/support/DesktopScope.hpp"

#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <algorithm>

namespace testsupport {

using platform::sim::SimulatedDesktop;

std::vector<platform::displays::DisplayID> pluggedDisplays() {
    std::vector<platform::displays::DisplayID> ids;
    for (const auto& display : SimulatedDesktop::shared().displayServices().displays()) {
        ids.push_back(*display.id);
    }
    return ids;
}

void unplugDisplaysBut(const std::vector<platform::displays::DisplayID>& kept) {
    for (const auto id : pluggedDisplays()) {
        if (std::find(kept.begin(), kept.end(), id) == kept.end()) {
            platform::sim::DesktopPicture::setWallpaper(id, std::nullopt);
            SimulatedDesktop::shared().unplugDisplay(id);
        }
    }
}

DesktopScope::DesktopScope()
    : displays_(pluggedDisplays()), pointer_(SimulatedDesktop::shared().pointer()) {}

DesktopScope::~DesktopScope() {
    auto& desktop = SimulatedDesktop::shared();
    unplugDisplaysBut(displays_);
    desktop.movePointer(pointer_);
    desktop.displayServices().awaitAnnouncements();
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
}

} // namespace testsupport
