/*
 * Checks Repeater's ticking against a virtual clock: each test builds a Repeater with an interval
 * and an optional tick limit, timeout, finish and cancel callbacks, then moves time forward and
 * counts how often each callback ran. A limit of N runs the action N−1 times, and the Nth tick
 * finishes instead. Stopping or destroying ends it without onFinish, and destruction runs
 * onCancel. The .on option picks which run loop delivers the ticks, and the last test pins down
 * the name formatting.
 */
#include "foundation/Repeater.hpp"

#include "platform/runtime/ExecutorDriver.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace kelvara {
namespace {

using namespace std::chrono_literals;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;

// Moves the shared driver's virtual time forward, firing every timer that falls due; all tests
// except the two with a loop of their own tick through this.
void advance(std::chrono::milliseconds duration) {
    ExecutorDriver::shared().advance(duration);
}

TEST(Repeater, LimitOfNRunsTheActionNMinusOneTimes) {
    int actions = 0, finishes = 0;
    Repeater repeater({.every = 1.0, .times = 3, .onFinish = [&] { ++finishes; }},
                      [&] { ++actions; });
    // 999 ms is just short of the 1 s interval, so nothing fires; the extra 1 ms lands exactly on
    // the first tick.
    advance(999ms);
    EXPECT_EQ(actions, 0);
    advance(1ms);
    EXPECT_EQ(actions, 1);
    advance(1000ms);
    EXPECT_EQ(actions, 2);
    EXPECT_FALSE(repeater.stopped());
    advance(1000ms); // the third tick ends it without the action
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(repeater.stopped());
    // Once finished no timer is left behind, so later time does nothing and the driver reports
    // zero pending timers.
    advance(10s);
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(ExecutorDriver::shared().pendingTimers(), 0u);
}

// With times = 1 the first tick at 0.5 s is also the last, so it finishes without ever running the
// action.
TEST(Repeater, LimitOfOneEndsOnTheFirstTick) {
    int actions = 0, finishes = 0;
    Repeater repeater({.every = 0.5, .times = 1, .onFinish = [&] { ++finishes; }},
                      [&] { ++actions; });
    advance(5s);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(finishes, 1);
}

// 10 s at 0.25 s per tick gives 40 ticks, each running the action since there is no limit.
TEST(Repeater, WithoutLimitRunsUntilStopped) {
    int actions = 0, finishes = 0;
    Repeater repeater({.every = 0.25, .onFinish = [&] { ++finishes; }}, [&] { ++actions; });
    advance(10s);
    EXPECT_EQ(actions, 40);
    // A second stop is harmless, and stop never counts as finishing, so onFinish stays at zero.
    repeater.stop();
    repeater.stop();
    advance(10s);
    EXPECT_EQ(actions, 40);
    EXPECT_EQ(finishes, 0);
}

// Ticks at 1 s and 2 s are within the 2.5 s timeout and run the action; the tick at 3 s is the
// first past it and finishes instead.
TEST(Repeater, TimeoutEndsItOnTheFirstTickPastTheLimit) {
    int actions = 0, finishes = 0;
    Repeater repeater({.every = 1.0, .timeout = 2.5, .onFinish = [&] { ++finishes; }},
                      [&] { ++actions; });
    advance(2s);
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(finishes, 0);
    advance(1s);
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(finishes, 1);
}

// Destroying after one tick cancels the remaining four: onCancel runs once, onFinish never, and no
// further ticks arrive.
TEST(Repeater, DestroyingRunsOnCancelOnceAndNoFinish) {
    int actions = 0, finishes = 0, cancels = 0;
    auto repeater = std::make_unique<Repeater>(Repeater::Options{.every = 1.0,
                                                                 .times = 5,
                                                                 .onFinish = [&] { ++finishes; },
                                                                 .onCancel = [&] { ++cancels; }},
                                               [&] { ++actions; });
    advance(1s);
    repeater.reset();
    advance(10s);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(finishes, 0);
}

// The action resets the unique_ptr that owns the repeater while that action is running, so
// Repeater must tolerate being destroyed from inside its own callback and still report one cancel.
TEST(Repeater, ActionMayDestroyItsRepeater) {
    int actions = 0, cancels = 0;
    std::unique_ptr<Repeater> repeater;
    repeater = std::make_unique<Repeater>(
        Repeater::Options{.every = 1.0, .onCancel = [&] { ++cancels; }}, [&] {
            ++actions;
            repeater.reset();
        });
    advance(5s);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(cancels, 1);
}

// A second loop with its own virtual clock and driver; time on the shared driver must not reach
// timers scheduled on it.
TEST(Repeater, TicksOnTheRunLoopItIsGiven) {
    MainExecutor otherLoop(std::make_unique<platform::runtime::VirtualClock>());
    ExecutorDriver otherDriver(otherLoop);
    int actions = 0, finishes = 0;
    Repeater repeater({.every = 1.0, .times = 3, .onFinish = [&] { ++finishes; }, .on = otherLoop},
                      [&] { ++actions; });
    advance(10s); // the main run loop delivers nothing
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(ExecutorDriver::shared().pendingTimers(), 0u);
    // Two seconds give two actions, and one more second is the third tick, which finishes and
    // leaves no timer.
    otherDriver.advance(2s);
    EXPECT_EQ(actions, 2);
    otherDriver.advance(1s);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(otherDriver.pendingTimers(), 0u);
}

// A real-clock loop on a worker thread; the Repeater is created inside a posted task so it is set
// up on that thread, and onFinish stops the loop so run returns and join completes.
TEST(Repeater, ActionAndFinishRunOnTheRunLoopsThread) {
    MainExecutor workerLoop(std::make_unique<platform::runtime::RealClock>());
    std::thread worker([&] { workerLoop.run(); });
    std::vector<std::thread::id> actionThreads;
    std::thread::id finishThread;
    std::unique_ptr<Repeater> repeater;
    workerLoop.post([&] {
        repeater = std::make_unique<Repeater>(
            Repeater::Options{.every = 0.01,
                              .times = 3,
                              .onFinish =
                                  [&] {
                                      finishThread = std::this_thread::get_id();
                                      workerLoop.stop();
                                  },
                              .on = workerLoop},
            [&] { actionThreads.push_back(std::this_thread::get_id()); });
    });
    // Read before join, since a joined thread reports a default id.
    const auto workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(actionThreads, std::vector<std::thread::id>(2, workerId));
    EXPECT_EQ(finishThread, workerId);
    EXPECT_NE(finishThread, std::this_thread::get_id());
    // Reading repeater after join is ordered after everything the worker did.
    EXPECT_TRUE(repeater->stopped());
}

// The default name shows the interval with a decimal part and the limit; 1e15 still prints in
// fixed form with ".0" while 1e16 switches to exponent form, zero and negative limits print as
// given, and an explicit name replaces it all.
TEST(Repeater, Names) {
    EXPECT_EQ(Repeater({.every = 1.0, .times = 10}, [] {}).name(),
              "every 1.0 seconds for 10 times");
    EXPECT_EQ(Repeater({.every = 0.5, .times = 4}, [] {}).name(), "every 0.5 seconds for 4 times");
    EXPECT_EQ(Repeater({.every = 2, .name = "poll"}, [] {}).name(), "poll");
    EXPECT_EQ(Repeater::defaultName(1e16, 0), "every 1e+16 seconds for 0 times");
    EXPECT_EQ(Repeater::defaultName(1e15, -1), "every 1000000000000000.0 seconds for -1 times");
}

} // namespace
} // namespace kelvara
