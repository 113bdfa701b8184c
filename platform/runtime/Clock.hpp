#pragma once

#include <cstdint>
#include <mutex>

namespace platform::runtime {

// The two clocks of the machine. Uptime counts nanoseconds since boot and stands still
// while the machine sleeps; wall time counts nanoseconds since 1970 and keeps going.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t uptimeNanos() const = 0;
    virtual int64_t wallNanos() const = 0;
    virtual bool isVirtual() const = 0;
};

// CLOCK_MONOTONIC and CLOCK_REALTIME.
class RealClock final : public Clock {
public:
    uint64_t uptimeNanos() const override;
    int64_t wallNanos() const override;
    bool isVirtual() const override { return false; }
};

// A clock that moves only when told: tests and the simulated desktop drive it.
class VirtualClock final : public Clock {
public:
    VirtualClock();
    uint64_t uptimeNanos() const override;
    int64_t wallNanos() const override;
    bool isVirtual() const override { return true; }

    void advanceUptimeTo(uint64_t uptime); // wall time moves by the same amount
    void advanceWallOnly(uint64_t nanos);  // the machine sleeps: uptime stands still

private:
    mutable std::mutex mutex_;
    uint64_t uptime_;
    int64_t wall_;
};

} // namespace platform::runtime
