/*
 * Runs the main thread's loop: posted jobs wait in a FIFO deque, and timers wait in a map ordered
 * by deadline and then by a rising sequence. That sequence is also the timer id, and it keys a
 * second map that cancel and reschedule use. One mutex guards all of it, and each call that adds
 * work or changes what run() decides notifies the condition variable. run() drains ready work and
 * returns on stop(); otherwise it idles until woken or, on a virtual clock, moves time to the
 * first deadline.
 */
#include "platform/runtime/MainExecutor.hpp"

#include "platform/runtime/DispatchQueue.hpp"
#include "platform/runtime/Precondition.hpp"
#include "platform/runtime/Termination.hpp"
#include "platform/runtime/Thread.hpp"

namespace platform::runtime {

MainExecutor& MainExecutor::shared() {
    // Made once and never deleted, so no destructor runs for it at exit.
    static auto* executor = new MainExecutor(std::make_unique<RealClock>());
    return *executor;
}

MainExecutor::MainExecutor(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {}

void MainExecutor::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void MainExecutor::postAfterQueuedJobs(Job job) {
    // The wrapper runs only once it has been popped, so anything queued then came after it; it
    // goes behind that work and looks again. Example: it finds C queued, reposts itself behind C,
    // then runs the job when nothing is left.
    post([this, job = std::move(job)]() mutable {
        bool othersQueued;
        {
            std::lock_guard lock(mutex_);
            othersQueued = !jobs_.empty();
        }
        if (othersQueued) {
            postAfterQueuedJobs(std::move(job));
            return;
        }
        job();
    });
}

MainExecutor::TimerId MainExecutor::schedule(uint64_t deadline, Job job) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        // One counter gives each timer its id and its place among timers of the same deadline; ids
        // never repeat.
        id = nextSequence_++;
        TimerKey key{deadline, id};
        timers_.emplace(key, std::move(job));
        timerKeys_.emplace(id, key);
    }
    wake_.notify_one();
    return id;
}

MainExecutor::TimerId MainExecutor::scheduleAfter(std::chrono::nanoseconds delay, Job job) {
    return schedule(now() + static_cast<uint64_t>(delay.count()), std::move(job));
}

void MainExecutor::cancelTimer(TimerId id) {
    Job cancelled; // destroyed after the lock is released: its captures may call back in
    std::lock_guard lock(mutex_);
    auto found = timerKeys_.find(id);
    if (found != timerKeys_.end()) {
        auto node = timers_.extract(found->second);
        cancelled = std::move(node.mapped());
        timerKeys_.erase(found);
    }
}

std::optional<MainExecutor::TimerId> MainExecutor::reschedule(TimerId id, uint64_t deadline) {
    {
        std::lock_guard lock(mutex_);
        auto found = timerKeys_.find(id);
        if (found == timerKeys_.end()) {
            return std::nullopt;
        }
        // Example: timer 3 at deadline 100, moved to 50 with the counter at 7, becomes key {50, 7}
        // and id 7; id 3 then names nothing, and the job is moved, not copied.
        auto timer = timers_.extract(found->second);
        auto key = timerKeys_.extract(found);
        id = nextSequence_++;
        timer.key() = TimerKey{deadline, id};
        key.key() = id;
        key.mapped() = timer.key();
        timers_.insert(std::move(timer));
        timerKeys_.insert(std::move(key));
    }
    wake_.notify_one();
    return id;
}

bool MainExecutor::runOneReady() {
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (!jobs_.empty()) {
            job = std::move(jobs_.front());
            jobs_.pop_front();
        } else if (!timers_.empty() && timers_.begin()->first.deadline <= now()) {
            auto first = timers_.begin();
            job = std::move(first->second);
            timerKeys_.erase(first->first.sequence);
            timers_.erase(first);
        } else {
            return false;
        }
    }
    job();
    return true;
}

void MainExecutor::run() {
    // Another instance is the run loop of whichever thread runs it.
    precondition(this != &shared() || isMainThread(), "the main executor runs on the main thread");
    while (true) {
        while (runOneReady()) {
        }
        // Asked outside the lock, as the answer may take locks of its own; a nudge meanwhile
        // means the answer may be stale, so it is asked again.
        const uint64_t nudgesSeen = nudgeCount();
        const bool timeMayPass =
            clock_->isVirtual() && timeMayPass_ && timeMayPass_() && DispatchQueue::allIdle();
        std::unique_lock lock(mutex_);
        if (stopRequested_) {
            stopRequested_ = false;
            return;
        }
        // Waits only if nothing was posted and no nudge came since the question: 4 nudges seen but
        // 5 now means ask again.
        if (jobs_.empty() && nudges_ == nudgesSeen) {
            idle(lock, timeMayPass);
        }
    }
}

void MainExecutor::idle(std::unique_lock<std::mutex>& lock, bool timeMayPass) {
    if (!timers_.empty() && clock_->isVirtual() && timeMayPass) {
        // The first timer is now due, and run() takes it in its next round.
        static_cast<VirtualClock&>(*clock_).advanceUptimeTo(timers_.begin()->first.deadline);
        return;
    }
    // A termination signal sent to this thread alone is passed on while the thread waits.
    const Termination::OpenWhileWaiting open;
    if (timers_.empty() || clock_->isVirtual()) {
        wake_.wait(lock);
        return;
    }
    const uint64_t deadline = timers_.begin()->first.deadline;
    const uint64_t current = now();
    // A deadline already reached needs no wait; any wake goes back to run(), which checks
    // everything again.
    if (deadline > current) {
        wake_.wait_for(lock, std::chrono::nanoseconds(deadline - current));
    }
}

void MainExecutor::letTimePassWhile(std::function<bool()> passes) {
    timeMayPass_ = std::move(passes);
}

void MainExecutor::nudge() {
    {
        std::lock_guard lock(mutex_);
        ++nudges_;
    }
    wake_.notify_one();
}

uint64_t MainExecutor::nudgeCount() const {
    std::lock_guard lock(mutex_);
    return nudges_;
}

void MainExecutor::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_one();
}

std::optional<uint64_t> MainExecutor::nextDeadline() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) {
        return std::nullopt;
    }
    return timers_.begin()->first.deadline;
}

} // namespace platform::runtime
