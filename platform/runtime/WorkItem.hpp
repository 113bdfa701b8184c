#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::runtime {

// One action scheduled on a queue. The queue and the caller share it; the caller may cancel
// it. Cancelling before it starts keeps it from running; cancelling while it runs does not
// stop that run.
class WorkItem {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<WorkItem> make(Action action);
    explicit WorkItem(Action action);

    // Runs the action unless cancelled; runs at most once.
    void perform();
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }
    bool isFinished() const;

    // Waits until the item has run (or was dropped because it was cancelled).
    // Returns false when the deadline passes first.
    bool wait(std::chrono::steady_clock::time_point deadline);
    void wait();

private:
    void finish();

    Action action_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> started_{false};
    mutable std::mutex mutex_;
    std::condition_variable finishedSignal_;
    bool finished_ = false;
};

using WorkItemPtr = std::shared_ptr<WorkItem>;

} // namespace platform::runtime
