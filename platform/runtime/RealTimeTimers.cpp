/*
 * Keeps each timer's job in a map by id and watches its deadline in one of two ways. When
 * following the executor, the deadline is a main-executor timer; otherwise it is a timerfd on the
 * monotonic clock, registered with the file-descriptor sources. Every path ends in fire(), which
 * drops the map entry, releases the watch, then runs the job. cancel and reschedule act through
 * the same map, so a timer gone from it never runs.
 */
#include "platform/runtime/RealTimeTimers.hpp"

#include "platform/runtime/Clock.hpp"

#include <algorithm>
#include <atomic>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform::runtime {
namespace {

std::atomic<bool> followingMainExecutor{false};

// Arms the timerfd for the deadline on the monotonic clock (0 would disarm it).
bool arm(int fd, std::uint64_t deadline) {
    // A deadline of 0 is raised to 1 ns, long past, so the timer fires at once instead of being
    // disarmed.
    deadline = std::max<std::uint64_t>(deadline, 1);
    itimerspec when{};
    // Example: a deadline of 2,500,000,000 ns arms 2 s and 500,000,000 ns.
    when.it_value.tv_sec = static_cast<time_t>(deadline / 1'000'000'000);
    when.it_value.tv_nsec = static_cast<long>(deadline % 1'000'000'000);
    return timerfd_settime(fd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
}

} // namespace

RealTimeTimers& RealTimeTimers::shared() {
    static auto* timers = new RealTimeTimers;
    return *timers;
}

void RealTimeTimers::followMainExecutor(bool follow) {
    followingMainExecutor = follow;
}

std::uint64_t RealTimeTimers::now() const {
    return followingMainExecutor ? MainExecutor::shared().now() : RealClock().uptimeNanos();
}

RealTimeTimers::TimerId RealTimeTimers::schedule(std::uint64_t deadline, Job job) {
    const auto id = next_++;
    auto& timer = timers_[id];
    timer.job = std::move(job);
    auto& executor = MainExecutor::shared();
    if (followingMainExecutor) {
        // The executor timer's id is kept so reschedule and cancel can reach it.
        timer.onExecutor = executor.schedule(deadline, [this, id] { fire(id); });
        return id;
    }
    timer.fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer.fd < 0 || !arm(timer.fd, deadline)) {
        // A deadline the machine cannot watch counts as reached, rather than never.
        executor.post([this, id] { fire(id); });
        return id;
    }
    timer.source = FileDescriptorSources::shared().add(timer.fd, [this, id] { fire(id); });
    return id;
}

bool RealTimeTimers::reschedule(TimerId id, std::uint64_t deadline) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) {
        return false;
    }
    auto& timer = found->second;
    bool moved;
    if (timer.onExecutor) {
        timer.onExecutor = MainExecutor::shared().reschedule(*timer.onExecutor, deadline);
        moved = timer.onExecutor.has_value();
    } else {
        moved = timer.fd < 0 || arm(timer.fd, deadline); // without a timerfd it fires at once
    }
    if (!moved) {
        // A timer that could not be moved is dropped, so it neither fires at its old deadline nor
        // lingers.
        cancel(id);
    }
    return moved;
}

void RealTimeTimers::cancel(TimerId id) {
    if (auto node = timers_.extract(id)) {
        release(node.mapped());
    }
}

void RealTimeTimers::release(Timer& timer) {
    if (timer.onExecutor) {
        MainExecutor::shared().cancelTimer(*timer.onExecutor);
    }
    if (timer.fd >= 0) {
        FileDescriptorSources::shared().remove(timer.source);
        close(timer.fd);
    }
}

void RealTimeTimers::fire(TimerId id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) {
        return;
    }
    std::uint64_t expirations = 0;
    const int fd = found->second.fd;
    if (fd >= 0 && read(fd, &expirations, sizeof expirations) != sizeof expirations) {
        return; // moved to a later deadline since it was seen ready: watched again
    }
    // Extracted and released before the job runs, so the job may schedule, cancel or reschedule
    // timers, and a later fire for this id finds nothing.
    auto node = timers_.extract(found);
    release(node.mapped());
    node.mapped().job();
}

} // namespace platform::runtime
