#include "platform/backend/Backend.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"
#include "platform/sim/SimulatedKeyboardLayouts.hpp"

namespace platform::sim {

void SimulatedDesktop::install() {
    auto& desktop = shared();
    backend::install({
        .displayServices = &desktop.displayServices(),
        .windowServer = &desktop.windowServer(),
        .hotKeySystem = &SimulatedHotKeySystem::shared(),
        .keyboardLayouts = &SimulatedKeyboardLayouts::shared(),
    });
}

} // namespace platform::sim
