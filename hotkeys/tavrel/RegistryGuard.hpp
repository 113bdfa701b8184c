#pragma once

#include <mutex>

namespace tavrel {

// Holds a recursive lock for one access to a registry. It waits up to 10 seconds, then logs
// once and goes on waiting: an access never proceeds without the lock.
class RegistryGuard {
public:
    explicit RegistryGuard(std::recursive_timed_mutex& mutex);
    ~RegistryGuard() { mutex_.unlock(); }
    RegistryGuard(const RegistryGuard&) = delete;
    RegistryGuard& operator=(const RegistryGuard&) = delete;

private:
    std::recursive_timed_mutex& mutex_;
};

} // namespace tavrel
