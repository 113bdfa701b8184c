/*
 * Tests of MainExecutor's job queue and timers, of the ways ExecutorDriver runs them, and of
 * DispatchQueue, WorkItem and precondition failure. Most tests use the shared executor, whose
 * virtual clock moves only through advance, sleepMachine or the driver's run calls, so timers fire
 * at exact deadlines. Timers fire by deadline, then in the order they were scheduled, and
 * reschedule hands back a new id. Two tests instead run a loop with run() until a timer calls
 * stop(), one of them on a private executor with a counted real clock.
 */
#include "platform/runtime/MainExecutor.hpp"

#include "platform/runtime/Clock.hpp"
#include "platform/runtime/DispatchQueue.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/Precondition.hpp"
#include "platform/runtime/Thread.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::runtime::DispatchQueue;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using platform::runtime::WorkItem;

namespace {

MainExecutor& executor() {
    return MainExecutor::shared();
}

TEST(MainExecutor, RunsPostedJobsInOrder) {
    std::string trace;
    executor().post([&] { trace += "a"; });
    executor().post([&] {
        trace += "b";
        // A job posted from inside a running job goes to the back of the queue, behind c, which
        // was queued earlier; runUntilIdle keeps going until that job has run too.
        executor().post([&] { trace += "d"; });
    });
    executor().post([&] { trace += "c"; });
    EXPECT_EQ(trace, "");
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(trace, "abcd");
}

// The job waits behind everything queued before it and everything those jobs queue, but not
// behind a timer that is already due.
TEST(MainExecutor, AJobAfterQueuedJobsWaitsForTheQueueToEmpty) {
    std::string trace;
    executor().scheduleAfter(0ns, [&] { trace += "t"; });
    executor().post([&] {
        trace += "a";
        executor().post([&] {
            trace += "c";
            executor().post([&] { trace += "d"; });
        });
    });
    // x waits behind a and b and whatever they queue, so c and d, posted later from inside a,
    // still run before it. The due timer t still shows last in the trace.
    executor().postAfterQueuedJobs([&] { trace += "x"; });
    executor().post([&] { trace += "b"; });
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(trace, "abcdxt");
}

TEST(MainExecutor, FiresTimersByDeadlineThenSequence) {
    std::string trace;
    executor().scheduleAfter(20ms, [&] { trace += "late "; });
    executor().scheduleAfter(10ms, [&] { trace += "first "; });
    executor().scheduleAfter(10ms, [&] { trace += "second "; });
    // At 9 ms no deadline is reached. The next 1 ms reaches both 10 ms timers, and one advance
    // fires every timer due up to the new time.
    ExecutorDriver::shared().advance(9ms);
    EXPECT_EQ(trace, "");
    ExecutorDriver::shared().advance(1ms);
    EXPECT_EQ(trace, "first second ");
    ExecutorDriver::shared().advance(10ms);
    EXPECT_EQ(trace, "first second late ");
}

TEST(MainExecutor, TimerSeesItsOwnDeadlineAsNow) {
    const uint64_t start = executor().now();
    uint64_t seen = 0;
    executor().scheduleAfter(15ms, [&] { seen = executor().now(); });
    ExecutorDriver::shared().advance(100ms);
    // Inside the callback now() reads the timer's own deadline, 15 ms after start, not the 100 ms
    // the advance reaches.
    EXPECT_EQ(seen - start, 15'000'000u);
    EXPECT_EQ(executor().now() - start, 100'000'000u);
}

TEST(MainExecutor, TimerAddedByATimerFiresWithinTheSameAdvance) {
    int fired = 0;
    executor().scheduleAfter(10ms, [&] {
        ++fired;
        executor().scheduleAfter(10ms, [&] { ++fired; });
    });
    ExecutorDriver::shared().advance(20ms);
    EXPECT_EQ(fired, 2);
}

TEST(MainExecutor, CancelledTimerNeverFires) {
    bool fired = false;
    auto id = executor().scheduleAfter(10ms, [&] { fired = true; });
    executor().cancelTimer(id);
    ExecutorDriver::shared().advance(1s);
    EXPECT_FALSE(fired);
    EXPECT_EQ(ExecutorDriver::shared().pendingTimers(), 0u);
}

// A moved timer fires once, at its new deadline (later or earlier), after the timers scheduled
// for that deadline before the move; a timer that fired or was cancelled is not moved.
TEST(MainExecutor, AMovedTimerFiresOnceAtItsNewDeadline) {
    std::string trace;
    const uint64_t start = executor().now();
    const auto at = [start](std::chrono::milliseconds ms) {
        return start + static_cast<uint64_t>(std::chrono::nanoseconds(ms).count());
    };
    const auto later = executor().scheduleAfter(10ms, [&] { trace += "later "; });
    const auto sooner = executor().scheduleAfter(50ms, [&] { trace += "sooner "; });
    executor().scheduleAfter(30ms, [&] { trace += "before "; });
    // reschedule returns an optional new id, which must be used for the timer from then on.
    const auto movedLater = executor().reschedule(later, at(30ms));
    const auto movedSooner = executor().reschedule(sooner, at(20ms));
    ASSERT_TRUE(movedLater && movedSooner);
    // With later moved to 30 ms, three timers share that deadline and fire as before, later,
    // after.
    executor().scheduleAfter(30ms, [&] { trace += "after "; });
    ExecutorDriver::shared().advance(15ms);
    EXPECT_EQ(trace, "") << "nothing at the old deadline";
    ExecutorDriver::shared().advance(5ms);
    EXPECT_EQ(trace, "sooner ");
    ExecutorDriver::shared().advance(40ms);
    EXPECT_EQ(trace, "sooner before later after ");
    EXPECT_FALSE(executor().reschedule(*movedLater, at(100ms))) << "fired";
    EXPECT_FALSE(executor().reschedule(later, at(100ms))) << "moved away from its old id";
    const auto cancelled = executor().scheduleAfter(10ms, [&] { trace += "cancelled "; });
    executor().cancelTimer(cancelled);
    EXPECT_FALSE(executor().reschedule(cancelled, at(100ms)));
    ExecutorDriver::shared().advance(100ms);
    EXPECT_EQ(trace, "sooner before later after ");
    EXPECT_EQ(ExecutorDriver::shared().pendingTimers(), 0u);
}

TEST(MainExecutor, MachineSleepMovesWallClockButNotUptime) {
    const uint64_t uptime = executor().now();
    const int64_t wall = executor().clock().wallNanos();
    bool fired = false;
    executor().scheduleAfter(2s, [&] { fired = true; });
    // Sleeping the machine moves the wall clock by 60 s but leaves uptime, which timers follow,
    // where it was. The 2 s timer is therefore not yet due, and the wall clock ends 62 s on once
    // advance(2s) adds to both.
    ExecutorDriver::shared().sleepMachine(60s);
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_FALSE(fired);
    EXPECT_EQ(executor().now(), uptime);
    ExecutorDriver::shared().advance(2s);
    EXPECT_TRUE(fired);
    EXPECT_EQ(executor().clock().wallNanos() - wall, 62'000'000'000);
}

TEST(MainExecutor, JobsPostedFromOtherThreadsRunOnTheMainThread) {
    std::atomic<int> ranOnMain{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            // Each job adds 1 on the main thread and 100 anywhere else, so a total of exactly 4
            // shows that all four ran on the main thread.
            executor().post([&] { ranOnMain += platform::runtime::isMainThread() ? 1 : 100; });
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // The threads are joined first, so all four posts are already queued; runUntil runs
    // main-thread work until the predicate holds or 20 s pass.
    EXPECT_TRUE(ExecutorDriver::shared().runUntil([&] { return ranOnMain.load() >= 4; }, 20s));
    EXPECT_EQ(ranOnMain.load(), 4);
}

// A worker that changes what the predicate reads without posting anything must not leave
// runUntil waiting for its whole timeout.
TEST(ExecutorDriver, RunUntilNoticesAChangeMadeWithoutAPost) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(20ms);
        done = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ExecutorDriver::shared().runUntil([&] { return done.load(); }, 30s));
    // Well under the 30 s timeout: runUntil has to look at the predicate again without a post to
    // wake it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    worker.join();
}

TEST(ExecutorDriver, RunUntilRunsPostsMeanwhileAndGivesUpAtItsTimeout) {
    int ran = 0;
    // The post is made and the thread joined before runUntil starts. runUntil still runs the job
    // while it waits, then returns false when 20 ms pass with the predicate never true.
    std::thread worker([&] { executor().post([&] { ++ran; }); });
    worker.join();
    EXPECT_FALSE(ExecutorDriver::shared().runUntil([] { return false; }, 20ms));
    EXPECT_EQ(ran, 1);
}

TEST(DispatchQueue, SerialQueueRunsItemsInOrderOffTheMainThread) {
    DispatchQueue queue("test.serial", 1);
    std::vector<int> order;
    std::atomic<bool> anyOnMain{false};
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] {
            anyOnMain = anyOnMain || platform::runtime::isMainThread();
            order.push_back(i);
        });
    }
    // sync runs behind the fifty async items on the serial queue, so all of them have run when it
    // returns.
    queue.sync([] {});
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_FALSE(anyOnMain);
}

TEST(DispatchQueue, DelayedItemWaitsForTheExecutorClock) {
    auto item = WorkItem::make([] {});
    // asyncAt takes an absolute executor time in nanoseconds, here 50 ms from now; the item waits
    // for the virtual clock to reach it, however much real time passes.
    DispatchQueue::global().asyncAt(executor().now() + 50'000'000, item);
    ExecutorDriver::shared().advance(49ms);
    EXPECT_FALSE(item->wait(std::chrono::steady_clock::now() + 20ms));
    ExecutorDriver::shared().advance(1ms);
    EXPECT_TRUE(item->wait(std::chrono::steady_clock::now() + 20s));
}

TEST(WorkItem, CancelledBeforeItRunsNeverRuns) {
    bool ran = false;
    auto item = WorkItem::make([&] { ran = true; });
    item->cancel();
    item->perform();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(item->isFinished());
}

TEST(WorkItem, RunsOnlyOnce) {
    int runs = 0;
    auto item = WorkItem::make([&] { ++runs; });
    item->perform();
    item->perform();
    EXPECT_EQ(runs, 1);
}

TEST(PreconditionDeathTest, StopsTheProcessWithTheMessage) {
    EXPECT_DEATH(platform::preconditionFailure("broken invariant"),
                 "Precondition failed: broken invariant");
}

} // namespace

namespace {

// The machine's clock, counting how often it is read: a loop that polls reads it at every turn.
class CountedClock final : public platform::runtime::Clock {
public:
    uint64_t uptimeNanos() const override {
        ++reads;
        return real_.uptimeNanos();
    }
    int64_t wallNanos() const override { return real_.wallNanos(); }
    bool isVirtual() const override { return false; }

    // Mutable so the const uptimeNanos can count, atomic so the count needs no lock.
    mutable std::atomic<int> reads{0};

private:
    platform::runtime::RealClock real_;
};

TEST(MainExecutor, IdleRunLoopSleepsUntilItsNextDeadline) {
    auto counted = std::make_unique<CountedClock>();
    const CountedClock& clock = *counted;
    MainExecutor real(std::move(counted));
    int ticks = 0;
    real.scheduleAfter(150ms, [&] { ++ticks; });
    // The second timer ends run(), which otherwise keeps looping; it also holds the test to about
    // 300 ms of real time.
    real.scheduleAfter(300ms, [&] { real.stop(); });
    const auto wallStart = std::chrono::steady_clock::now();
    const int readsBefore = clock.reads;
    real.run();
    EXPECT_EQ(ticks, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - wallStart, 300ms);
    // A few reads at each of the two deadlines; a loop that looked every 10 ms would read 60
    // times, a busy one thousands.
    EXPECT_LT(clock.reads - readsBefore, 20);
}

// The program's run loop on the virtual clock: time moves on to the next timer only while the
// loop is let, and never while a queue is still at work, so what the work schedules lands at
// the time it was scheduled from.
TEST(MainExecutor, OnAVirtualClockTheRunLoopLetsTimePassOnlyWhileAllowedAndQueuesAreIdle) {
    auto& executor = MainExecutor::shared();
    const uint64_t start = executor.now();
    std::vector<std::pair<std::string, uint64_t>> fired; // what fired, milliseconds after start
    const auto note = [&](std::string what) {
        return [&, what] { fired.emplace_back(what, (executor.now() - start) / 1'000'000); };
    };
    bool allowed = false;
    // The run loop reads this predicate. While it is false the virtual clock stays put, which is
    // why a post made after 30 ms of real sleep still notes 0 ms.
    executor.letTimePassWhile([&] { return allowed; });
    executor.scheduleAfter(100ms, note("timer"));
    // A serial queue whose job sleeps 50 ms of real time. Even with allowed now true, the loop
    // must not move the clock to the 100 ms timer while that job is at work.
    DispatchQueue queue("slow", 1);
    // From another thread, while the loop waits: time must not have passed; then it may.
    std::thread other([&] {
        std::this_thread::sleep_for(30ms);
        executor.post([&] {
            fired.emplace_back("allowed", (executor.now() - start) / 1'000'000);
            allowed = true;
            // Real time passes on the queue before it schedules 10 ms on: that comes first.
            queue.async([&] {
                std::this_thread::sleep_for(50ms);
                executor.scheduleAfter(10ms, note("from the queue"));
            });
        });
        executor.scheduleAfter(200ms, [&] { executor.stop(); });
    });
    executor.run();
    other.join();
    // Clears the predicate: the shared executor outlives this test, but the captured allowed does
    // not.
    executor.letTimePassWhile(nullptr);
    const std::vector<std::pair<std::string, uint64_t>> expected{
        {"allowed", 0}, {"from the queue", 10}, {"timer", 100}};
    EXPECT_EQ(fired, expected);
}

} // namespace

namespace {

TEST(MainExecutor, ACancelledJobMayCancelAnotherTimerAsItGoes) {
    auto& executor = MainExecutor::shared();
    ExecutorDriver& driver = ExecutorDriver::shared();
    bool otherFired = false;
    const auto other = executor.scheduleAfter(10ms, [&] { otherFired = true; });
    // Its destructor cancels other, so destroying the first timer's job is what cancels the second
    // timer.
    struct CancelsOnDestruction {
        MainExecutor::TimerId other = 0;
        ~CancelsOnDestruction() { MainExecutor::shared().cancelTimer(other); }
    };
    auto guard = std::make_shared<CancelsOnDestruction>();
    guard->other = other;
    const auto first = executor.scheduleAfter(10ms, [guard] {});
    guard.reset();
    // The job is destroyed inside this cancelTimer call, and its guard calls cancelTimer again for
    // other from within it.
    executor.cancelTimer(first); // destroys the job, whose capture cancels the other timer
    // At 20 ms both 10 ms timers would have fired; other was cancelled by the guard, so nothing
    // sets otherFired.
    driver.advance(20ms);
    EXPECT_FALSE(otherFired);
}

} // namespace
