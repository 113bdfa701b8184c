#pragma once

#include <mutex>

namespace tavrel {

// Holds a recursive lock for one access to a registry. It waits up to 10 seconds, then logs
// once and goes on waiting: an access never proceeds without the lock.
//
// The wait is a loop of try_lock() on a plain recursive mutex rather than a timed mutex:
// ThreadSanitizer does not see the clock-based lock call behind try_lock_for and would report
// the unlock as an error; try_lock it follows. The registry is rarely contended, so the short
// sleeps between tries cost nothing in practice.
class RegistryGuard {
public:
    explicit RegistryGuard(std::recursive_mutex& mutex);
    ~RegistryGuard() { mutex_.unlock(); }
    RegistryGuard(const RegistryGuard&) = delete;
    RegistryGuard& operator=(const RegistryGuard&) = delete;

private:
    std::recursive_mutex& mutex_;
};

} // namespace tavrel
