#pragma once

#include "platform/runtime/MainExecutor.hpp"

#include <chrono>
#include <functional>

namespace platform::runtime {

// The test and simulation controls of a main executor: they move its virtual clock and pump
// its jobs from the calling thread, which stands in for the main thread. The program switches
// to the virtual clock here, and the simulated desktop runs what is ready during a key press
// and moves the wall clock while the machine sleeps; otherwise the program's time passes only
// in its run loop, MainExecutor::run.
class ExecutorDriver {
public:
    // The driver of the shared main executor.
    static ExecutorDriver& shared();
    explicit ExecutorDriver(MainExecutor& executor) : executor_(executor) {}

    // Replaces the real clock with a virtual one; call before anything is scheduled.
    void useVirtualClock();
    // Virtual clock: moves time forward, running every job and timer on the way in order. It
    // does not wait for dispatch queues at work, as the run loop does: what they schedule
    // meanwhile counts from wherever the clock then stands.
    void advance(std::chrono::nanoseconds duration);
    // Runs every job and timer that is due now, including the ones they add.
    void runUntilIdle();
    // The main thread is busy for the duration: time moves and nothing runs (virtual clock).
    void stall(std::chrono::nanoseconds duration);
    // The machine sleeps: the wall clock moves, uptime does not (on the virtual clock; the
    // real clocks belong to the real machine and are left alone).
    void sleepMachine(std::chrono::nanoseconds duration);
    // Runs what is ready, round after round, until the predicate holds or the real time runs
    // out; returns the predicate's last value. Virtual time does not move. The predicate is
    // asked after each round, which a post starts at once, and at least every millisecond,
    // because another thread may change what it reads without posting anything.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout);

    // Jobs posted and not yet run; timers neither fired nor cancelled.
    size_t pendingJobs() const;
    size_t pendingTimers() const;

private:
    VirtualClock& virtualClock();

    MainExecutor& executor_;
};

} // namespace platform::runtime
