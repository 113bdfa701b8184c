/*
 * Tests the main-thread dispatch helpers on the shared main executor, with ExecutorDriver standing
 * in for time and the run loop. runUntilIdle drains queued work, advance moves the executor's
 * clock so due timers fire, and sleepMachine moves only the wall clock. mainAsyncAfter, asyncAfter
 * and asyncNow return work items that a test can cancel or wait for.
 */
#include "foundation/Dispatch.hpp"

#include "platform/runtime/ExecutorDriver.hpp"
#include "tests/support/OwnProcess.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;

namespace {

MainExecutor& executor() {
    return MainExecutor::shared();
}

// On the main thread mainAsync runs the block before it returns. From another thread it only
// queues it, so the flag is still false after join and turns true once runUntilIdle drains the
// queue.
TEST(MainAsync, RunsInlineOnTheMainThreadAndLaterFromOthers) {
    bool ran = false;
    kelvara::mainAsync([&] { ran = true; });
    EXPECT_TRUE(ran);

    std::atomic<bool> ranFromThread{false};
    std::thread([&] { kelvara::mainAsync([&] { ranFromThread = true; }); }).join();
    EXPECT_FALSE(ranFromThread);
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_TRUE(ranFromThread);
}

// Unlike mainAsync, a delay of zero still goes through the timer queue, so nothing runs until the
// driver drains it.
TEST(MainAsyncAfter, ZeroDelayNeverRunsInline) {
    bool ran = false;
    auto item = kelvara::mainAsyncAfter(0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_TRUE(ran);
}

// Delays are in milliseconds: the kept item fires only when the advances reach 200 ms (199 + 1).
// The cancelled one would have added 10 at 100 ms and never does. The further second shows the
// kept item ran just once.
TEST(MainAsyncAfter, RunsAtItsDeadlineUnlessCancelled) {
    int runs = 0;
    auto kept = kelvara::mainAsyncAfter(200, [&] { runs += 1; });
    auto cancelled = kelvara::mainAsyncAfter(100, [&] { runs += 10; });
    cancelled->cancel();
    ExecutorDriver::shared().advance(199ms);
    EXPECT_EQ(runs, 0);
    ExecutorDriver::shared().advance(1ms);
    EXPECT_EQ(runs, 1);
    ExecutorDriver::shared().advance(1s);
    EXPECT_EQ(runs, 1);
}

// The block reads `item` only when it runs at the 10 ms advance, by which time the assignment has
// finished.
TEST(MainAsyncAfter, CancellingWhileRunningDoesNotStopThatRun) {
    bool finished = false;
    kelvara::WorkItemPtr item;
    item = kelvara::mainAsyncAfter(10, [&] {
        item->cancel();
        finished = true;
    });
    ExecutorDriver::shared().advance(10ms);
    EXPECT_TRUE(finished);
}

// Only the 500 + 1500 ms of executor time count toward the 2000 ms delay. The 60 s sleep adds to
// the wall clock alone, so the run lands 62 s, or 62e9 ns, after the start.
TEST(MainAsyncAfter, MachineSleepDelaysItByTheSleepOnTheWallClock) {
    const int64_t start = executor().clock().wallNanos();
    int64_t ranAt = 0;
    auto item = kelvara::mainAsyncAfter(2000, [&] { ranAt = executor().clock().wallNanos(); });
    ExecutorDriver::shared().advance(500ms);
    ExecutorDriver::shared().sleepMachine(60s);
    ExecutorDriver::shared().advance(1500ms);
    EXPECT_EQ(ranAt - start, 62'000'000'000);
}

// The bounds sit where a delay in milliseconds times 1,000,000 stops fitting in int64:
// 9'223'372'036'855 ms is 9,223,372,036,855,000,000 ns, above the int64 maximum, while
// 9'223'372'036'854 ms stays below it.
TEST(MainAsyncAfterDeathTest, DelayOutOfRangeStopsTheProcess) {
    EXPECT_DEATH(kelvara::mainAsyncAfter(-1, [] {}), "delay out of range");
    EXPECT_DEATH(kelvara::mainAsyncAfter(9'223'372'036'855, [] {}), "delay out of range");
}

// A cancelled item keeps its timer until the deadline, as a dispatch queue does, and this
// deadline is never reached: the test runs in a process of its own that goes with it.
TEST(MainAsyncAfter, LargestDelayIsAccepted) {
    // The item is cancelled, yet the timer count still grows by one.
    testsupport::inProcessOfItsOwn([] {
        const auto before = ExecutorDriver::shared().pendingTimers();
        auto item = kelvara::mainAsyncAfter(9'223'372'036'854, [] {});
        item->cancel();
        EXPECT_EQ(ExecutorDriver::shared().pendingTimers(), before + 1);
    });
}

// Called on the main thread, mainThread returns at once. From the worker it blocks until the main
// thread runs the block, so the test pumps the executor until the result appears, bounded by 20 s.
TEST(MainThread, ReturnsTheValueComputedOnTheMainThread) {
    EXPECT_EQ(kelvara::mainThread([] { return 5; }), 5);
    std::atomic<int> result{0};
    std::atomic<bool> onMain{false};
    std::thread worker([&] {
        result = kelvara::mainThread([&] {
            onMain = platform::runtime::isMainThread();
            return 42;
        });
    });
    EXPECT_TRUE(ExecutorDriver::shared().runUntil([&] { return result.load() != 0; }, 20s));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(onMain);
}

// mainActor queues even when called on the main thread. Both mainActor blocks run before the
// zero-delay timer that was queued between them, giving "123" rather than "132".
TEST(MainActor, RunsLaterInTheOrderStarted) {
    std::string trace;
    kelvara::mainActor([&] { trace += "1"; });
    kelvara::mainAsyncAfter(0, [&] { trace += "3"; });
    kelvara::mainActor([&] { trace += "2"; });
    EXPECT_EQ(trace, "");
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(trace, "123");
}

// waitOrCancel returns false when the item finished within the 20 s, and then leaves it
// uncancelled.
TEST(AsyncNow, RunsOffTheMainThread) {
    std::atomic<bool> onMain{true};
    auto item = kelvara::asyncNow([&] { onMain = platform::runtime::isMainThread(); });
    EXPECT_FALSE(kelvara::waitOrCancel(item, 20.0));
    EXPECT_FALSE(onMain);
    EXPECT_FALSE(item->isCancelled());
}

// The 1000 ms item cannot fire during the real 0.02 s wait, so waitOrCancel returns true and
// cancels it. Advancing 2 s past its deadline then still does not run it.
TEST(WaitOrCancel, TimedOutItemIsCancelledAndNeverRuns) {
    std::atomic<bool> ran{false};
    auto item = kelvara::asyncAfter(1000, [&] { ran = true; });
    EXPECT_TRUE(kelvara::waitOrCancel(item, 0.02));
    ExecutorDriver::shared().advance(2s);
    item->wait(std::chrono::steady_clock::now() + 20s);
    EXPECT_FALSE(ran);
}

// Sends come at 0, 25 and 50 ms, and each one restarts the 100 ms interval. Only 3 is delivered,
// at 50 + 100 = 150 ms, after the executor's nanoseconds are divided down to milliseconds.
TEST(Debouncer, DeliversTheLastOfABurstOnceAfterTheInterval) {
    platform::reactive::CancellableSet observers;
    std::vector<std::pair<int, uint64_t>> seen;
    const uint64_t start = executor().now();
    auto channel = kelvara::debouncer<int>(observers, false, 100ms, [&](const int& v) {
        seen.emplace_back(v, (executor().now() - start) / 1'000'000);
    });
    channel.send(1);
    ExecutorDriver::shared().advance(25ms);
    channel.send(2);
    ExecutorDriver::shared().advance(25ms);
    channel.send(3);
    ExecutorDriver::shared().advance(1s);
    EXPECT_EQ(seen, (std::vector<std::pair<int, uint64_t>>{{3, 150}}));
}

// With no interval each send is delivered inside send itself. Destroying the CancellableSet ends
// delivery, so 3 never arrives.
TEST(Debouncer, WithoutIntervalDeliversAtOnceAndStopsWithItsSet) {
    auto observers = std::make_unique<platform::reactive::CancellableSet>();
    std::vector<int> seen;
    auto channel = kelvara::debouncer<int>(*observers, false, std::nullopt,
                                           [&](const int& v) { seen.push_back(v); });
    channel.send(1);
    channel.send(2);
    observers.reset();
    channel.send(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

} // namespace
