/*
 * Tests notification centers: matching by name and by an optional object, tokens that end an
 * observation when destroyed or cancelled, and the distributed center, which hands posts from
 * other threads to the main thread for later delivery.
 */
#include "platform/notify/NotificationCenter.hpp"

#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using platform::notify::Notification;
using platform::notify::NotificationCenter;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;

namespace {

TEST(NotificationCenter, DeliversByNameAndObject) {
    NotificationCenter center(false);
    int mine = 0, all = 0;
    int objectA = 0, objectB = 0;
    // An observer given &objectA hears only posts carrying that object. A nullptr object hears
    // every post of the name. A post named "other" reaches neither.
    auto onlyA = center.addObserver("changed", &objectA, [&](const Notification&) { ++mine; });
    auto any = center.addObserver("changed", nullptr, [&](const Notification&) { ++all; });
    center.post("changed", &objectA);
    center.post("changed", &objectB);
    center.post("other", &objectA);
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(all, 2);
}

TEST(NotificationCenter, TokenEndsTheObservation) {
    NotificationCenter center(false);
    int calls = 0;
    {
        auto token = center.addObserver("n", nullptr, [&](const Notification&) { ++calls; });
        center.post("n");
    }
    center.post("n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("n"), 0u);
}

TEST(NotificationCenter, DistributedNotificationsArriveLaterOnTheMainThread) {
    auto& center = NotificationCenter::distributedCenter();
    std::vector<std::string> seen;
    auto token = center.addObserver("AppleInterfaceThemeChangedNotification", nullptr,
                                    [&](const Notification& n) {
                                        EXPECT_TRUE(platform::runtime::isMainThread());
                                        seen.push_back(n.name);
                                    });
    // A post from another thread delivers nothing inline. The delivery waits in the main executor
    // until runUntilIdle runs it on the main thread.
    std::thread([&] { center.post("AppleInterfaceThemeChangedNotification"); }).join();
    EXPECT_TRUE(seen.empty());
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(seen.size(), 1u);
}

TEST(NotificationCenter, ObserverMayEndItsOwnObservationWhileDelivered) {
    NotificationCenter center(false);
    int calls = 0;
    platform::reactive::AnyCancellable token;
    // The handler cancels its own token during delivery, so the second post must reach no one and
    // must not crash.
    token = center.addObserver("n", nullptr, [&](const Notification&) {
        ++calls;
        token.cancel();
    });
    center.post("n");
    center.post("n");
    EXPECT_EQ(calls, 1);
}

} // namespace
