/*
 * Installs the simulated desktop as the platform backend. The desktop's own display services and
 * window server, plus each simulated singleton, go into backend::install; the open panel,
 * application and cloud store services are installed separately.
 */
#include "platform/backend/Backend.hpp"
#include "platform/sim/SimulatedApplications.hpp"
#include "platform/sim/SimulatedCloudStore.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"
#include "platform/sim/SimulatedKeyboardLayouts.hpp"
#include "platform/sim/SimulatedOpenPanel.hpp"
#include "platform/sim/SimulatedScreenCapture.hpp"
#include "platform/sim/SimulatedUserNotifications.hpp"

namespace platform::sim {

void SimulatedDesktop::install() {
    // shared() builds the desktop on first use, which installs termination handling before any
    // desktop thread exists.
    auto& desktop = shared();
    backend::install({
        .displayServices = &desktop.displayServices(),
        .windowServer = &desktop.windowServer(),
        .hotKeySystem = &SimulatedHotKeySystem::shared(),
        .keyboardLayouts = &SimulatedKeyboardLayouts::shared(),
        .screenCapture = &SimulatedScreenCapture::shared(),
        .userNotifications = &SimulatedUserNotifications::shared(),
    });
    files::OpenPanelService::install(SimulatedOpenPanel::shared());
    apps::ApplicationService::install(SimulatedApplications::shared());
    cloud::UbiquitousKeyValueStore::install(SimulatedCloudStore::shared());
}

} // namespace platform::sim
