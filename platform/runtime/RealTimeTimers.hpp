#pragma once

#include "platform/runtime/FileDescriptorSources.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <cstdint>
#include <map>
#include <optional>

namespace platform::runtime {

// Timers for waits on the world outside the program, such as the patience given to another
// process: they follow the machine's own monotonic clock (uptime as the real clock reads it),
// whatever clock the main executor follows. The program runs the executor on its script's
// clock, which moves only while a line takes time; another process does not wait for that.
// Their jobs run on the main executor; a waiting timer holds no thread (it is a timerfd among
// the run loop's file-descriptor sources). Main thread only.
//
// Tests that drive the main executor on its virtual clock put the timers on that clock with
// followMainExecutor(true): timers scheduled after it are main-executor timers, which move
// only with the test's advance(). Switch while none is pending.
class RealTimeTimers {
public:
    using TimerId = std::uint64_t;
    using Job = MainExecutor::Job;

    static RealTimeTimers& shared();
    static void followMainExecutor(bool follow);

    // Uptime in nanoseconds on the clock the timers follow.
    std::uint64_t now() const;
    TimerId schedule(std::uint64_t deadline, Job job);
    // Moves a pending timer to another deadline; false when it already fired or was cancelled.
    bool reschedule(TimerId id, std::uint64_t deadline);
    // After this returns, the timer's job does not run.
    void cancel(TimerId id);

private:
    RealTimeTimers() = default;
    struct Timer {
        Job job;
        std::optional<MainExecutor::TimerId> onExecutor; // when following the main executor
        int fd = -1;                                     // otherwise its timerfd
        FileDescriptorSources::SourceId source = 0;
    };
    void fire(TimerId id);
    void release(Timer& timer);

    std::map<TimerId, Timer> timers_;
    TimerId next_ = 1;
};

} // namespace platform::runtime
