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
// their order is deterministic. Any thread may post or schedule; jobs run on the thread that
// runs or drives the loop, the main thread for the shared executor.
//
// The program and the tests switch the shared executor to a virtual clock before anything is
// scheduled (ExecutorDriver::useVirtualClock); the program then runs it with run(), tests
// drive it through an ExecutorDriver.
class MainExecutor {
public:
    using Job = std::function<void()>;
    using TimerId = uint64_t;

    static MainExecutor& shared();
    // The shared executor starts on the real clock. Another instance is the run loop of a
    // thread of its own, or an executor for measurements.
    explicit MainExecutor(std::unique_ptr<Clock> clock);

    const Clock& clock() const { return *clock_; }
    uint64_t now() const { return clock_->uptimeNanos(); }

    // Jobs run in the order posted, each before any timer that is due.
    void post(Job job);
    // Runs the job on the main thread once no other job waits in the queue: posted, it goes to
    // the back again while it finds others queued behind it. Timers do not count; only work
    // already handed to the queue.
    void postAfterQueuedJobs(Job job);
    // Runs the job once the clock has reached the deadline and no job is queued, after the
    // timers of earlier deadlines and those scheduled before it for the same deadline.
    TimerId schedule(uint64_t deadlineUptimeNanos, Job job);
    TimerId scheduleAfter(std::chrono::nanoseconds delay, Job job);
    // Drops a pending timer and its job; nothing when it has fired or was cancelled.
    void cancelTimer(TimerId id);
    // Moves a pending timer to another deadline, as cancelling it and scheduling its job anew
    // would (it fires after the timers scheduled before the move for the same deadline), without
    // making anything anew. Answers the timer's new id; none when it is no longer pending.
    std::optional<TimerId> reschedule(TimerId id, uint64_t deadlineUptimeNanos);

    // The program's loop: runs every job and due timer, then returns if stop() was called, and
    // otherwise waits for more. On a real clock it sleeps until the next post or deadline; on a
    // virtual clock it moves time as letTimePassWhile says. The shared executor runs on the
    // main thread; another instance serves as the run loop of the thread that runs it.
    void run();
    // Makes run() return once it has run what is ready; called before run(), the next run()
    // returns after its first round.
    void stop();
    // On a virtual clock, run() moves time on to the next timer whenever nothing else is ready,
    // no dispatch queue is at work (what it schedules lands at the time it was scheduled from)
    // and `passes` (asked on the main thread) says time may pass; otherwise it waits, time
    // standing still, until it is woken: a post, a timer scheduled or moved, a nudge, a stop.
    // Without `passes`, time never passes in run() on a virtual clock.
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
