#include "foundation/Repeater.hpp"
#include "hotkeys/tavrel/RepeatingTimer.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;

namespace {

// After the main thread was busy for ten periods a repeating timer ticks once and goes on
// with its schedule: a held key or a poll must not jump ahead in a burst.
TEST(RepeatingTimerStall, MissedPeriodsAreSkippedNotFiredInABurst) {
    ExecutorDriver& driver = ExecutorDriver::shared();
    int timerTicks = 0;
    int repeaterTicks = 0;
    auto timer =
        tavrel::RepeatingTimer::scheduled(30ms, [&](tavrel::RepeatingTimer&) { ++timerTicks; });
    kelvara::Repeater repeater({.every = 0.03}, [&] { ++repeaterTicks; });
    driver.advance(30ms);
    EXPECT_EQ(timerTicks, 1);
    EXPECT_EQ(repeaterTicks, 1);

    driver.stall(300ms);
    driver.runUntilIdle();
    EXPECT_EQ(timerTicks, 2);
    EXPECT_EQ(repeaterTicks, 2);
    driver.advance(30ms); // back on whole periods from the start
    EXPECT_EQ(timerTicks, 3);
    EXPECT_EQ(repeaterTicks, 3);
    timer->invalidate();
}

} // namespace
