#pragma once

#include "platform/runtime/MainExecutor.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform::runtime {

// A task on the main actor written as a chain of steps: each step runs on the main thread
// and may end by sleeping, which hands the thread back until the next step is due on the main
// executor's clock (the virtual clock in tests). Cancelling ends a pending sleep at once, so
// the next step runs as soon as the main thread is free and decides what to do; nothing else
// is stopped. Main thread only; the executor holds the task while a step is due.
class MainActorTask : public std::enable_shared_from_this<MainActorTask> {
public:
    using Step = std::function<void(MainActorTask&)>;

    // The first step runs after the caller's current main-thread work.
    static std::shared_ptr<MainActorTask> start(Step first);

    void cancel();
    bool isCancelled() const { return cancelled_; }
    // Ends the current step; `next` runs after the delay, or next on the main thread once the
    // task is cancelled.
    void sleep(std::chrono::nanoseconds delay, Step next);

private:
    MainActorTask() = default;
    void post(Step step);
    void wake();

    bool cancelled_ = false;
    std::optional<MainExecutor::TimerId> timer_;
    Step pending_;
};

using MainActorTaskPtr = std::shared_ptr<MainActorTask>;

} // namespace platform::runtime
