/*
 * Reads the real clocks through clock_gettime, and keeps a virtual clock's two readings under a
 * mutex, moving them only on request.
 */
#include "platform/runtime/Clock.hpp"

#include <time.h>

namespace platform::runtime {

namespace {

int64_t readClock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// A virtual machine that has been up for a day, on 2026-01-01T00:00:00Z.
constexpr uint64_t kVirtualBootUptime = 86'400ull * 1'000'000'000;
constexpr int64_t kVirtualBootWall = 1'767'225'600ll * 1'000'000'000;

} // namespace

uint64_t RealClock::uptimeNanos() const {
    return static_cast<uint64_t>(readClock(CLOCK_MONOTONIC));
}

int64_t RealClock::wallNanos() const {
    return readClock(CLOCK_REALTIME);
}

VirtualClock::VirtualClock() : uptime_(kVirtualBootUptime), wall_(kVirtualBootWall) {}

uint64_t VirtualClock::uptimeNanos() const {
    std::lock_guard lock(mutex_);
    return uptime_;
}

int64_t VirtualClock::wallNanos() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

void VirtualClock::advanceUptimeTo(uint64_t uptime) {
    std::lock_guard lock(mutex_);
    // Uptime never goes back: a target at or below the current reading is ignored. Otherwise the
    // wall clock moves by the same step, so going from 100 to 150 adds 50 to both.
    if (uptime > uptime_) {
        wall_ += static_cast<int64_t>(uptime - uptime_);
        uptime_ = uptime;
    }
}

void VirtualClock::advanceWallOnly(uint64_t nanos) {
    std::lock_guard lock(mutex_);
    // Only the wall reading moves; uptime stands still.
    wall_ += static_cast<int64_t>(nanos);
}

} // namespace platform::runtime
