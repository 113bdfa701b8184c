/*
 * Drives a MainExecutor from the calling thread by using its mutex, jobs, timers, clock and wake
 * condition directly. It runs ready jobs and moves the virtual clock. `advance` stops at each
 * timer deadline within reach before reaching its target. `runUntil` alternates rounds of running
 * with short real-time waits.
 */
#include "platform/runtime/ExecutorDriver.hpp"

#include "platform/runtime/Precondition.hpp"

namespace platform::runtime {

namespace {

// How long runUntil waits for a post before it looks at its predicate again.
constexpr auto predicateRecheck = std::chrono::milliseconds(1);

} // namespace

ExecutorDriver& ExecutorDriver::shared() {
    // Never deleted, like the executor it drives.
    static auto* driver = new ExecutorDriver(MainExecutor::shared());
    return *driver;
}

void ExecutorDriver::useVirtualClock() {
    std::lock_guard lock(executor_.mutex_);
    // Checked and swapped under the executor's lock, so nothing can be scheduled between the check
    // and the swap.
    precondition(executor_.jobs_.empty() && executor_.timers_.empty(),
                 "the clock can change only before anything is scheduled");
    executor_.clock_ = std::make_unique<VirtualClock>();
}

VirtualClock& ExecutorDriver::virtualClock() {
    // The static_cast below is valid only because `isVirtual` has just been checked.
    precondition(executor_.clock_->isVirtual(), "this operation needs the virtual clock");
    return static_cast<VirtualClock&>(*executor_.clock_);
}

void ExecutorDriver::runUntilIdle() {
    while (executor_.runOneReady()) {
    }
}

void ExecutorDriver::advance(std::chrono::nanoseconds duration) {
    auto& clock = virtualClock();
    // With the clock at 1000 and a duration of 500, the target is 1500. Timers due at 1200 and
    // 1600 give one stop at 1200; 1600 lies past the target and ends the loop.
    const uint64_t target = clock.uptimeNanos() + static_cast<uint64_t>(duration.count());
    while (true) {
        runUntilIdle();
        const auto next = executor_.nextDeadline();
        if (!next || *next > target) {
            break;
        }
        clock.advanceUptimeTo(*next);
    }
    // Reaches the target even when no timer lay on the way, then runs whatever is due there.
    clock.advanceUptimeTo(target);
    runUntilIdle();
}

void ExecutorDriver::stall(std::chrono::nanoseconds duration) {
    auto& clock = virtualClock();
    // Nothing is pumped: timers that become due wait for the next run.
    clock.advanceUptimeTo(clock.uptimeNanos() + static_cast<uint64_t>(duration.count()));
}

void ExecutorDriver::sleepMachine(std::chrono::nanoseconds duration) {
    // On the real clock this does nothing.
    if (executor_.clock_->isVirtual()) { // the real clocks are the real machine's
        virtualClock().advanceWallOnly(static_cast<uint64_t>(duration.count()));
    }
}

bool ExecutorDriver::runUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds realTimeout) {
    const auto giveUp = std::chrono::steady_clock::now() + realTimeout;
    while (true) {
        runUntilIdle();
        if (done()) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= giveUp) {
            return false;
        }
        std::unique_lock lock(executor_.mutex_);
        // Waits until a job is posted, 1 ms passes or the real timeout arrives, whichever comes
        // first; virtual time does not move.
        executor_.wake_.wait_until(lock, std::min(giveUp, now + predicateRecheck),
                                   [this] { return !executor_.jobs_.empty(); });
    }
}

size_t ExecutorDriver::pendingJobs() const {
    std::lock_guard lock(executor_.mutex_);
    return executor_.jobs_.size();
}

size_t ExecutorDriver::pendingTimers() const {
    std::lock_guard lock(executor_.mutex_);
    return executor_.timers_.size();
}

} // namespace platform::runtime
