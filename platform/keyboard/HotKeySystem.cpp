#include "platform/keyboard/HotKeySystem.hpp"

#include "platform/keyboard/SimulatedHotKeySystem.hpp"

#include <atomic>

namespace platform::keyboard {

namespace {
std::atomic<HotKeySystem*> installed{nullptr};
}

HotKeySystem& HotKeySystem::shared() {
    if (auto* backend = installed.load()) {
        return *backend;
    }
    return SimulatedHotKeySystem::shared();
}

void HotKeySystem::install(HotKeySystem& backend) {
    installed.store(&backend);
}

} // namespace platform::keyboard
