/*
 * Takes the registry lock by calling try_lock every 200 microseconds for up to 10 seconds, then
 * logs and blocks on a plain lock.
 */
#include "hotkeys/tavrel/RegistryGuard.hpp"

#include "foundation/Logger.hpp"

#include <atomic>
#include <chrono>
#include <thread>

namespace tavrel {

RegistryGuard::RegistryGuard(std::recursive_mutex& mutex) : mutex_(mutex) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (mutex_.try_lock()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // This static is shared by every guard, so only the first timeout in the process is logged.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
        kelvara::log.error("Waiting more than 10 seconds for the hotkey registry");
    }
    mutex_.lock();
}

} // namespace tavrel
