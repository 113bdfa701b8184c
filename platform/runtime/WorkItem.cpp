/*
 * Runs a shared action at most once and lets other threads block until that run is over. perform
 * claims the item through started_, runs the action unless cancelled, and on every exit, a throw
 * included, drops the action and sets finished_ under the mutex before waking all waiters.
 */
#include "platform/runtime/WorkItem.hpp"

namespace platform::runtime {

std::shared_ptr<WorkItem> WorkItem::make(Action action) {
    return std::make_shared<WorkItem>(std::move(action));
}

WorkItem::WorkItem(Action action) : action_(std::move(action)) {}

void WorkItem::perform() {
    // A later call returns at once, even while the first run is still going.
    if (started_.exchange(true)) {
        return;
    }
    struct Finish { // waiters are released even when the action throws
        WorkItem& item;
        ~Finish() {
            item.action_ = nullptr; // release what the action captured as soon as it has run
            item.finish();
        }
    } finish{*this};
    if (!isCancelled()) {
        action_();
    }
}

bool WorkItem::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool WorkItem::wait(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return finishedSignal_.wait_until(lock, deadline, [this] { return finished_; });
}

void WorkItem::wait() {
    std::unique_lock lock(mutex_);
    finishedSignal_.wait(lock, [this] { return finished_; });
}

void WorkItem::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    finishedSignal_.notify_all();
}

} // namespace platform::runtime
