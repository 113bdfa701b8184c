/*
 * Tests the reactive pieces: Published values and their owners, subjects, operator chains,
 * cancellation tokens, and the timed operators, which deliver on the main executor. Timed tests
 * move the shared executor forward with ExecutorDriver::advance, so delivery times, measured from
 * executor().now() and divided down to milliseconds, come out exact.
 */
#include "platform/reactive/Published.hpp"
#include "platform/reactive/Subject.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace platform::reactive;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;

namespace {

MainExecutor& executor() {
    return MainExecutor::shared();
}

TEST(Published, AnnouncesBeforeStoringAndRepeatsEqualValues) {
    Published<int> value(1);
    std::vector<std::pair<int, int>> seen; // (announced, stored at announcement)
    // Subscribing announces the current value at once, which gives the pair {1, 1}.
    auto token = value.publisher().sink([&](const int& v) { seen.emplace_back(v, value.get()); });
    value = 2;
    value = 2;
    // Each assignment is announced before it is stored, so during the first announcement of 2
    // get() still returns 1. Assigning an equal value is announced again rather than skipped.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}}));
    EXPECT_EQ(value.get(), 2);
}

TEST(Published, TellsItsOwnerBeforeEachChange) {
    ObservableObject owner;
    Published<std::string> name("a", &owner);
    int willChange = 0;
    auto token = owner.objectWillChange().sink([&](const Unit&) { ++willChange; });
    name = "b";
    name = "b";
    // The owner hears before every assignment, including an equal one, so two assignments give a
    // count of two.
    EXPECT_EQ(willChange, 2);
}

TEST(Publisher, CancelledSubscriptionHearsNothing) {
    PassthroughSubject<int> subject;
    int calls = 0;
    auto token = subject.publisher().sink([&](const int&) { ++calls; });
    subject.send(1);
    token.cancel();
    subject.send(2);
    EXPECT_EQ(calls, 1);
    // Cancelling removes the subscriber from the subject, not just silences it.
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(Publisher, SetOfTokensEndsItsSubscriptionsWhenCleared) {
    PassthroughSubject<int> subject;
    CancellableSet observers;
    int calls = 0;
    observers.insert(subject.publisher().sink([&](const int&) { ++calls; }));
    subject.send(1);
    // Clearing the set cancels every token it holds.
    observers.clear();
    subject.send(2);
    EXPECT_EQ(calls, 1);
}

TEST(Publisher, OperatorsChainInOrder) {
    PassthroughSubject<int> subject;
    std::vector<std::string> seen;
    auto token = subject.publisher()
                     .dropFirst()
                     .filter([](int v) { return v >= 0; })
                     .removeDuplicates()
                     .map([](int v) { return std::to_string(v * 10); })
                     .sink([&](const std::string& v) { seen.push_back(v); });
    // Tracing the values: dropFirst drops 5 and filter drops -3. removeDuplicates compares against
    // the last value that passed, so the 1 after -3 repeats 1 and is dropped, as is the second 2.
    // map then turns 1, 2 and 3 into "10", "20" and "30".
    for (int v : {5, 1, 1, -3, 1, 2, 2, 3}) {
        subject.send(v);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"10", "20", "30"}));
}

TEST(Publisher, CurrentValueSubjectGivesTheCurrentValueFirst) {
    CurrentValueSubject<int> subject(7);
    std::vector<int> seen;
    // A CurrentValueSubject hands over its current value, 7, at subscription, before any send.
    auto token = subject.publisher().sink([&](const int& v) { seen.push_back(v); });
    subject.send(8);
    EXPECT_EQ(seen, (std::vector<int>{7, 8}));
}

TEST(Publisher, WeaklyHeldOwnerIsNotKeptAlive) {
    PassthroughSubject<int> subject;
    struct Owner {
        int total = 0;
    };
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> weak = owner;
    // The sink holds the owner only weakly. After the owner is reset, send(3) reaches no handler.
    auto token =
        subject.publisher().sink<Owner>(weak, [](Owner& o, const int& v) { o.total += v; });
    subject.send(2);
    EXPECT_EQ(owner->total, 2);
    owner.reset();
    EXPECT_TRUE(weak.expired());
    subject.send(3); // must not crash
}

TEST(Publisher, ReceiveOnMainNeverDeliversInline) {
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    auto token = subject.publisher().receiveOnMain().sink([&](const int& v) { seen.push_back(v); });
    // Delivery waits for the executor even though the send happens right here.
    subject.send(1);
    EXPECT_TRUE(seen.empty());
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

TEST(Debounce, DeliversOnlyTheLatestValueAfterTheQuietInterval) {
    PassthroughSubject<int> subject;
    std::vector<std::pair<int, uint64_t>> seen;
    const uint64_t start = executor().now();
    auto token = subject.publisher().debounce(100ms).sink(
        [&](const int& v) { seen.emplace_back(v, (executor().now() - start) / 1'000'000); });
    subject.send(1);
    ExecutorDriver::shared().advance(20ms);
    subject.send(2);
    ExecutorDriver::shared().advance(30ms);
    subject.send(3);
    ExecutorDriver::shared().advance(99ms);
    EXPECT_TRUE(seen.empty());
    ExecutorDriver::shared().advance(1s);
    // Each send restarts the 100 ms quiet interval. The sends come at 0, 20 and 50 ms, so at 149
    // ms nothing has come yet, and only the latest value, 3, arrives at 150 ms.
    EXPECT_EQ(seen, (std::vector<std::pair<int, uint64_t>>{{3, 150}}));
}

TEST(Debounce, CancelledBeforeTheIntervalDeliversNothing) {
    PassthroughSubject<int> subject;
    int calls = 0;
    auto token = subject.publisher().debounce(10ms).sink([&](const int&) { ++calls; });
    subject.send(1);
    // Cancelling drops the pending value along with the subscription.
    token.cancel();
    ExecutorDriver::shared().advance(50ms);
    EXPECT_EQ(calls, 0);
}

TEST(Debounce, ValuesFromAnotherThreadArriveOnTheMainThread) {
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    auto token = subject.publisher().debounce(10ms).sink([&](const int& v) {
        EXPECT_TRUE(platform::runtime::isMainThread());
        seen.push_back(v);
    });
    std::thread([&] { subject.send(4); }).join();
    // The send on another thread is moved to the main executor, so advancing 10 ms delivers it on
    // the main thread.
    ExecutorDriver::shared().advance(10ms);
    EXPECT_EQ(seen, (std::vector<int>{4}));
}

TEST(Throttle, FirstValueAtOnceThenLatestOncePerInterval) {
    PassthroughSubject<int> subject;
    std::vector<std::pair<int, uint64_t>> seen;
    const uint64_t start = executor().now();
    auto token = subject.publisher().throttle(100ms).sink(
        [&](const int& v) { seen.emplace_back(v, (executor().now() - start) / 1'000'000); });
    subject.send(1);
    ExecutorDriver::shared().runUntilIdle();
    subject.send(2);
    ExecutorDriver::shared().advance(10ms);
    subject.send(3);
    ExecutorDriver::shared().advance(200ms);
    subject.send(4);
    ExecutorDriver::shared().advance(1ms);
    // Tracing the values: 1 passes at 0 ms. 2 at 0 ms and 3 at 10 ms fall within the window, so
    // only the latest, 3, comes out when the window ends at 100 ms. 4 is sent at 210 ms, after the
    // following window has closed at 200 ms, so it goes out as soon as the executor runs.
    EXPECT_EQ(seen, (std::vector<std::pair<int, uint64_t>>{{1, 0}, {3, 100}, {4, 210}}));
}

} // namespace
