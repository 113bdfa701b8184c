/*
 * Checks that the shared real-time timers fire by the machine's uptime while the main executor's
 * virtual clock stays where it was. Three timers are set relative to the timers' own now(): one is
 * moved later and one is cancelled. The shared driver then runs until two firings are noted, and
 * the order and times of those firings are checked.
 */
#include "platform/runtime/RealTimeTimers.hpp"

#include "platform/runtime/Clock.hpp"
#include "platform/runtime/ExecutorDriver.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using platform::runtime::RealClock;
using platform::runtime::RealTimeTimers;

namespace {

// Timer deadlines are nanosecond counts, so 30ms becomes 30000000 added to start.
std::uint64_t nanos(std::chrono::milliseconds duration) {
    return static_cast<std::uint64_t>(std::chrono::nanoseconds(duration).count());
}

// The test's main executor stands on its virtual clock; these timers do not wait for it.
TEST(RealTimeTimers, FireOnTheMachinesClockWhileTheMainExecutorsStandsStill) {
    auto& timers = RealTimeTimers::shared();
    const auto start = timers.now();
    const auto virtualStart = MainExecutor::shared().now();
    struct Firing {
        std::string timer;
        std::uint64_t at;
    };
    std::vector<Firing> fired;
    const auto note = [&fired](std::string timer) {
        return [&fired, timer] { fired.push_back({timer, RealClock().uptimeNanos()}); };
    };
    const auto onTime = timers.schedule(start + nanos(30ms), note("on time"));
    const auto moved = timers.schedule(start + nanos(10ms), note("moved"));
    // Moving the 10ms timer to 60ms puts it after "on time" at 30ms.
    EXPECT_TRUE(timers.reschedule(moved, start + nanos(60ms)));
    const auto cancelled = timers.schedule(start + nanos(20ms), note("cancelled"));
    timers.cancel(cancelled);

    EXPECT_TRUE(ExecutorDriver::shared().runUntil([&] { return fired.size() == 2; }, 20s));
    // Running on until idle lets a stray third firing, such as the cancelled timer, show before
    // the count is checked.
    ExecutorDriver::shared().runUntilIdle();
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].timer, "on time");
    EXPECT_GE(fired[0].at, start + nanos(30ms));
    EXPECT_EQ(fired[1].timer, "moved");
    EXPECT_GE(fired[1].at, start + nanos(60ms));
    EXPECT_EQ(MainExecutor::shared().now(), virtualStart);
    // A timer that fired is no longer there to move.
    EXPECT_FALSE(timers.reschedule(moved, start));
    for (const auto timer : {onTime, moved}) {
        timers.cancel(timer); // whatever a failure above left waiting
    }
}

} // namespace
