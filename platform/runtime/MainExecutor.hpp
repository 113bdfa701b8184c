#pragma once

#include "platform/runtime/Clock.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform::runtime {

// The main thread's run loop: a FIFO of jobs plus timers ordered by (deadline, sequence).
// Main-queue work, run-loop timers, debounces and main-actor tasks all pass through it, so
// their order is deterministic. Any thread may post; jobs run on the main thread only.
//
// The program runs it on the real clock with run(); tests switch it to a virtual clock and
// drive it with advance() and runUntilIdle().
class MainExecutor {
public:
    using Job = std::function<void()>;
    using TimerId = uint64_t;

    static MainExecutor& shared();
    // The shared executor starts on the real clock; other instances serve measurements.
    explicit MainExecutor(std::unique_ptr<Clock> clock);

    // Replaces the real clock with a virtual one; call before anything is scheduled.
    void useVirtualClock();
    const Clock& clock() const { return *clock_; }
    uint64_t now() const { return clock_->uptimeNanos(); }

    void post(Job job);
    TimerId schedule(uint64_t deadlineUptimeNanos, Job job);
    TimerId scheduleAfter(std::chrono::nanoseconds delay, Job job);
    void cancelTimer(TimerId id);

    // Program loop: runs until stop(), sleeping until the next post or deadline. The shared
    // executor runs on the main thread; another instance serves as the run loop of the
    // thread that runs it.
    void run();
    void stop();

    // Virtual clock: moves time forward, running every job and timer on the way in order.
    void advance(std::chrono::nanoseconds duration);
    // Runs every job and timer that is due now, including the ones they add.
    void runUntilIdle();
    // The main thread is busy for the duration: time moves and nothing runs (virtual clock).
    void stall(std::chrono::nanoseconds duration);
    // The machine sleeps: the wall clock moves, uptime does not (on the virtual clock; the
    // real clocks belong to the real machine and are left alone).
    void sleepMachine(std::chrono::nanoseconds duration);
    // Pumps the loop until the predicate holds, waiting for posts from other threads for at
    // most the given real time. Returns the predicate's last value.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout);

    size_t pendingJobs() const;
    size_t pendingTimers() const;

private:
    struct TimerKey {
        uint64_t deadline;
        uint64_t sequence;
        auto operator<=>(const TimerKey&) const = default;
    };

    bool runOneReady(); // runs one due job or timer; false when none is due
    VirtualClock& virtualClock();

    std::unique_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::map<TimerKey, Job> timers_;
    std::map<TimerId, TimerKey> timerKeys_;
    uint64_t nextSequence_ = 0;
    bool stopRequested_ = false;
};

} // namespace platform::runtime
