/*
 * Each step runs as a posted closure that holds the task through `shared_from_this`. A sleep keeps
 * the next step in `pending_` while the executor's timer, which also holds the task, is due.
 * `wake` or `cancel` takes that step out and runs or posts it.
 */
#include "platform/runtime/MainActorTask.hpp"

namespace platform::runtime {

std::shared_ptr<MainActorTask> MainActorTask::start(Step first) {
    std::shared_ptr<MainActorTask> task(new MainActorTask);
    task->post(std::move(first));
    return task;
}

void MainActorTask::post(Step step) {
    MainExecutor::shared().post(
        [self = shared_from_this(), step = std::move(step)] { step(*self); });
}

void MainActorTask::sleep(std::chrono::nanoseconds delay, Step next) {
    // Once cancelled, a sleep does not wait: the next step is posted at once.
    if (cancelled_) {
        post(std::move(next));
        return;
    }
    pending_ = std::move(next);
    timer_ =
        MainExecutor::shared().scheduleAfter(delay, [self = shared_from_this()] { self->wake(); });
}

void MainActorTask::wake() {
    timer_.reset();
    Step step = std::move(pending_);
    // The moved-from function is cleared explicitly, so `pending_` is known to be empty.
    pending_ = nullptr;
    step(*this);
}

void MainActorTask::cancel() {
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    if (timer_) {
        const auto keep = shared_from_this(); // the dropped timer may have held the last reference
        MainExecutor::shared().cancelTimer(*timer_);
        timer_.reset();
        Step step = std::move(pending_);
        pending_ = nullptr;
        post(std::move(step));
    }
}

} // namespace platform::runtime
