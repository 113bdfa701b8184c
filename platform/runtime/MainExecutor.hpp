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
#include <optional>

namespace platform::runtime {

// The main thread's run loop: a FIFO of jobs plus timers ordered by (deadline, sequence).
// Main-queue work, run-loop timers, debounces and main-actor tasks all pass through it, so
// their order is deterministic. Any thread may post; jobs run on the main thread only.
//
// The program runs it on the real clock with run(); tests switch it to a virtual clock and
// drive it through an ExecutorDriver.
class MainExecutor {
public:
    using Job = std::function<void()>;
    using TimerId = uint64_t;

    static MainExecutor& shared();
    // The shared executor starts on the real clock; other instances serve measurements.
    explicit MainExecutor(std::unique_ptr<Clock> clock);

    const Clock& clock() const { return *clock_; }
    uint64_t now() const { return clock_->uptimeNanos(); }

    void post(Job job);
    // Runs the job on the main thread once no other job waits in the queue: posted, it goes to
    // the back again while it finds others queued behind it. Timers do not count; only work
    // already handed to the queue.
    void postAfterQueuedJobs(Job job);
    TimerId schedule(uint64_t deadlineUptimeNanos, Job job);
    TimerId scheduleAfter(std::chrono::nanoseconds delay, Job job);
    void cancelTimer(TimerId id);
    // Moves a pending timer to another deadline, as cancelling it and scheduling its job anew
    // would (it fires after the timers scheduled before the move for the same deadline), without
    // making anything anew. Answers the timer's new id; none when it is no longer pending.
    std::optional<TimerId> reschedule(TimerId id, uint64_t deadlineUptimeNanos);

    // Program loop: runs until stop(), sleeping until the next post or deadline. The shared
    // executor runs on the main thread; another instance serves as the run loop of the
    // thread that runs it.
    void run();
    void stop();
    // On a virtual clock, run() moves time on to the next timer whenever nothing else is ready,
    // no dispatch queue is at work (what it schedules lands at the time it was scheduled from)
    // and `passes` (asked on the main thread) says time may pass; otherwise time stands still
    // until something is posted. Without it, time never passes on a virtual clock.
    void letTimePassWhile(std::function<bool()> passes);
    // Wakes run() to ask again whether time may pass (the answer changed off the main thread).
    void nudge();

private:
    struct TimerKey {
        uint64_t deadline;
        uint64_t sequence;
        auto operator<=>(const TimerKey&) const = default;
    };

    friend class ExecutorDriver; // the test and simulation controls, beside the loop

    bool runOneReady(); // runs one due job or timer; false when none is due
    // Waits for a post, or on the real clock for the first deadline; on a virtual clock moves
    // the clock to the first deadline instead, when time may pass. Called with nothing ready.
    void idle(std::unique_lock<std::mutex>& lock, bool timeMayPass);
    std::optional<uint64_t> nextDeadline() const;
    uint64_t nudgeCount() const;

    std::unique_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::map<TimerKey, Job> timers_;
    std::map<TimerId, TimerKey> timerKeys_;
    uint64_t nextSequence_ = 0;
    bool stopRequested_ = false;
    uint64_t nudges_ = 0;
    std::function<bool()> timeMayPass_; // main thread only
};

} // namespace platform::runtime
