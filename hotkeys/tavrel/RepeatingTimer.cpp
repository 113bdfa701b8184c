#include "hotkeys/tavrel/RepeatingTimer.hpp"

#include <algorithm>

namespace tavrel {

using platform::runtime::MainExecutor;

std::shared_ptr<RepeatingTimer> RepeatingTimer::scheduled(std::chrono::nanoseconds period,
                                                          Tick tick) {
    auto timer = std::make_shared<RepeatingTimer>(period, std::move(tick));
    timer->start_ = MainExecutor::shared().now();
    timer->scheduleNext();
    return timer;
}

RepeatingTimer::RepeatingTimer(std::chrono::nanoseconds period, Tick tick)
    : period_(period), tick_(std::move(tick)) {}

void RepeatingTimer::invalidate() {
    if (valid_) {
        valid_ = false;
        MainExecutor::shared().cancelTimer(pending_);
    }
}

// Ticks fall on whole periods after the start; periods missed while the main thread was busy
// are skipped rather than fired in a burst, as a run-loop timer does.
void RepeatingTimer::scheduleNext() {
    const auto period = static_cast<uint64_t>(period_.count());
    const uint64_t elapsed = (MainExecutor::shared().now() - start_) / period;
    ticks_ = std::max(ticks_ + 1, elapsed + 1);
    const uint64_t deadline = start_ + ticks_ * period;
    // The run loop keeps the timer alive while it is scheduled, as it would a system timer.
    pending_ = MainExecutor::shared().schedule(deadline, [self = shared_from_this()] {
        if (!self->valid_) {
            return;
        }
        self->tick_(*self);
        if (self->valid_) {
            self->scheduleNext();
        }
    });
}

} // namespace tavrel
