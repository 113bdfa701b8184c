/*
 * Tests of MainActorTask on the shared MainExecutor, with time moved only through ExecutorDriver.
 * A started task's first step waits until the executor runs, and its sleeps are timed on the
 * executor's clock. Cancelling makes pending sleeps end at once, and the executor keeps a task
 * alive while a step is still due, even after every caller's handle is gone. Stepper records
 * executor times in milliseconds so the tests can compare them with exact offsets.
 */
#include "platform/runtime/MainActorTask.hpp"

#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace platform::runtime {
namespace {

using namespace std::chrono_literals;

// now() counts nanoseconds (15 ms reads as 15'000'000 in the executor tests), so dividing by 1e6
// gives milliseconds as a double.
double nowMs() {
    return MainExecutor::shared().now() / 1e6;
}

// A task that notes the time of each of its three steps, sleeping 60 ms between them.
struct Stepper {
    std::vector<double> times;
    std::shared_ptr<MainActorTask> task;

    void start() {
        // The step captures this, so the Stepper must outlive every step still due; each test
        // keeps it on its stack until the driver has run them all.
        task = MainActorTask::start([this](MainActorTask& t) { step(t); });
    }
    void step(MainActorTask& t) {
        times.push_back(nowMs());
        if (times.size() < 3) {
            t.sleep(60ms, [this](MainActorTask& next) { step(next); });
        }
    }
};

TEST(MainActorTask, StepsRunAfterTheCallerAndSleepOnTheExecutorsClock) {
    Stepper stepper;
    stepper.start();
    EXPECT_TRUE(stepper.times.empty()); // not inline
    const double begin = nowMs();
    ExecutorDriver::shared().advance(500ms);
    ASSERT_EQ(stepper.times.size(), 3u);
    EXPECT_DOUBLE_EQ(stepper.times[0], begin);
    EXPECT_DOUBLE_EQ(stepper.times[1], begin + 60);
    EXPECT_DOUBLE_EQ(stepper.times[2], begin + 120);
}

TEST(MainActorTask, CancellingEndsASleepAtOnceAndTheStepDecides) {
    Stepper stepper;
    stepper.start();
    ExecutorDriver::shared().runUntilIdle(); // the first step, now asleep
    const double cancelledAt = nowMs();
    stepper.task->cancel();
    EXPECT_TRUE(stepper.task->isCancelled());
    ExecutorDriver::shared().runUntilIdle();
    // Both later steps ran without waiting: a cancelled task's sleeps end at once.
    ASSERT_EQ(stepper.times.size(), 3u);
    EXPECT_DOUBLE_EQ(stepper.times[1], cancelledAt);
    EXPECT_DOUBLE_EQ(stepper.times[2], cancelledAt);
    EXPECT_EQ(ExecutorDriver::shared().pendingTimers(), 0u);
}

TEST(MainActorTask, ATaskLivesWhileAStepIsDue) {
    std::vector<int> ran;
    std::weak_ptr<MainActorTask> weak;
    {
        auto task = MainActorTask::start([&ran](MainActorTask& t) {
            ran.push_back(1);
            t.sleep(60ms, [&ran](MainActorTask&) { ran.push_back(2); });
        });
        // Only the weak pointer leaves the block, so the pending sleep alone keeps the task alive
        // until its second step; after that step it expires.
        weak = task;
    }
    ExecutorDriver::shared().advance(100ms);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace platform::runtime
