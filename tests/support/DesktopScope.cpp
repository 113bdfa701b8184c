/*
 * Captures and restores the parts of the simulated desktop that a test can change: plugged
 * displays, other running applications, appearance, pointer, injected display-query errors and
 * custom wallpapers. now() reads each from the shared simulated desktop and its services.
 * restore() undoes what has changed since, then waits for display announcements and drains the
 * executor, so the application has reacted before the next test.
 */
#include "tests/support/DesktopScope.hpp"

#include "platform/appkit/Workspace.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <algorithm>
#include <array>

namespace testsupport {

using platform::sim::SimulatedDesktop;
using Query = platform::sim::SimulatedDisplayServices::Query;

namespace {

template <class T>
bool contains(const std::vector<T>& all, const T& one) {
    return std::find(all.begin(), all.end(), one) != all.end();
}

// Whether a query of the display services answers an error a test injected.
bool anyDisplayQueryFails() {
    auto& services = SimulatedDesktop::shared().displayServices();
    // Buffers for the queries; their contents are thrown away, and only the error codes matter.
    std::array<platform::displays::DisplayID, platform::sim::kMaxDisplays> ids{};
    uint32_t count = 0;
    const auto success = platform::displays::DisplayError::success;
    // Stops at the first query that fails; an empty cursor location also counts as a failure.
    return services.onlineDisplayList(ids, count) != success ||
           services.activeDisplayList(ids, count) != success ||
           services.displaysWithPoint(services.pointer(), ids, count) != success ||
           !services.cursorLocation();
}

} // namespace

DesktopState DesktopState::now() {
    auto& desktop = SimulatedDesktop::shared();
    DesktopState state;
    for (const auto& display : desktop.displayServices().displays()) {
        state.displays.push_back(*display.id);
    }
    for (const auto& application : platform::appkit::Workspace::shared().runningApplications()) {
        state.otherApplications.push_back(application.processIdentifier);
    }
    state.appearance = desktop.windowServer().systemAppearance();
    state.pointer = desktop.pointer();
    state.displayQueriesFail = anyDisplayQueryFails();
    state.wallpapered = platform::sim::DesktopPicture::customWallpaperDisplays();
    return state;
}

void DesktopState::restore() const {
    auto& desktop = SimulatedDesktop::shared();
    auto& services = desktop.displayServices();
    // Injected errors are cleared only if there were none at capture, and then all three queries
    // and the cursor location are cleared, whichever one was injected.
    if (!displayQueriesFail) {
        for (const auto query : {Query::online, Query::active, Query::displaysWithPoint}) {
            services.injectError(query, std::nullopt);
        }
        services.setCursorLocationFails(false);
    }
    // Only unplugs; a display unplugged since the capture stays unplugged.
    unplugDisplaysBut(displays);
    // Only wallpapers given to displays not in the captured list are taken back.
    for (const auto id : platform::sim::DesktopPicture::customWallpaperDisplays()) {
        if (!contains(wallpapered, id)) {
            platform::sim::DesktopPicture::setWallpaper(id, std::nullopt);
        }
    }
    // Read fresh from now(). Applications that quit since the capture are not started again.
    for (const auto pid : now().otherApplications) {
        if (!contains(otherApplications, pid)) {
            desktop.quitApplication(pid);
        }
    }
    // The appearance is set only when it differs from the captured one.
    if (!(desktop.windowServer().systemAppearance() == appearance)) {
        desktop.setAppearance(appearance);
    }
    desktop.movePointer(pointer);
    // Waiting for announcements first lets the drain below deliver the plug and unplug news to the
    // application.
    services.awaitAnnouncements();
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
}

void unplugDisplaysBut(const std::vector<platform::displays::DisplayID>& kept) {
    for (const auto& display : SimulatedDesktop::shared().displayServices().displays()) {
        if (!contains(kept, *display.id)) {
            SimulatedDesktop::shared().unplugDisplay(*display.id);
        }
    }
}

} // namespace testsupport
