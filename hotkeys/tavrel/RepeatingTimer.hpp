#pragma once

#include "platform/runtime/MainExecutor.hpp"

#include <chrono>
#include <functional>
#include <memory>

namespace tavrel {

// A timer on the main run loop that ticks every period, the first tick one period after it is
// made, until it is invalidated. Ticks keep to the schedule (start + n periods) without drift.
// Main thread only.
class RepeatingTimer : public std::enable_shared_from_this<RepeatingTimer> {
public:
    using Tick = std::function<void(RepeatingTimer&)>;

    static std::shared_ptr<RepeatingTimer> scheduled(std::chrono::nanoseconds period, Tick tick);
    RepeatingTimer(std::chrono::nanoseconds period, Tick tick);

    void invalidate();
    bool isValid() const { return valid_; }

private:
    void scheduleNext();

    std::chrono::nanoseconds period_;
    Tick tick_;
    uint64_t start_ = 0;
    uint64_t ticks_ = 0;
    bool valid_ = true;
    platform::runtime::MainExecutor::TimerId pending_ = 0;
};

} // namespace tavrel
