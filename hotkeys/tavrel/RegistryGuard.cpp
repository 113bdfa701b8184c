#include "hotkeys/tavrel/RegistryGuard.hpp"

#include "foundation/Logger.hpp"

#include <atomic>
#include <chrono>

namespace tavrel {

RegistryGuard::RegistryGuard(std::recursive_timed_mutex& mutex) : mutex_(mutex) {
    if (mutex_.try_lock_for(std::chrono::seconds(10))) {
        return;
    }
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
        kelvara::log.error("Waiting more than 10 seconds for the hotkey registry");
    }
    mutex_.lock();
}

} // namespace tavrel
