/*
 * Checks the console commands that addSystemStateCommands installs. reduce-motion and low-power
 * switch state and post a notification, notification-permission sets the permission of the
 * simulated notification centre, and notifications lists what that centre delivered. The fixture
 * feeds a Console from string streams. Its announcements helper runs one line while counting
 * notifications of one name, and it expects the command to print nothing. Invalid arguments print
 * a usage error and leave the state unchanged.
 */
#include "platform/sim/SystemStateCommands.hpp"

#include "platform/appkit/MotionPreferences.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/sim/Console.hpp"
#include "platform/sim/SimulatedUserNotifications.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace {

using platform::sim::Console;
using platform::sim::SimulatedUserNotifications;
using Permission = SimulatedUserNotifications::Permission;

class SystemStateCommandsTest : public ::testing::Test {
protected:
    std::istringstream in;
    std::ostringstream out;
    Console console{in, out};
    SimulatedUserNotifications& centre = SimulatedUserNotifications::shared();

    void SetUp() override { platform::sim::addSystemStateCommands(console); }

    // Counts notifications named name that are posted while line runs, and checks that the command
    // printed nothing.
    int announcements(const char* name, const std::string& line) {
        int count = 0;
        auto token = platform::notify::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [&](const auto&) { ++count; });
        EXPECT_EQ(console.run(line), "");
        return count;
    }
};

TEST_F(SystemStateCommandsTest, ReduceMotionAndLowPowerChangeTheStateAndAnnounceIt) {
    namespace AccessibilityDisplayOptions = platform::appkit::AccessibilityDisplayOptions;
    namespace PowerState = platform::appkit::PowerState;
    EXPECT_EQ(announcements(AccessibilityDisplayOptions::didChangeNotification, "reduce-motion on"),
              1);
    EXPECT_TRUE(AccessibilityDisplayOptions::shouldReduceMotion());
    EXPECT_FALSE(PowerState::isLowPowerModeEnabled());
    EXPECT_EQ(announcements(PowerState::didChangeNotification, "low-power on"), 1);
    EXPECT_TRUE(PowerState::isLowPowerModeEnabled());
    EXPECT_EQ(
        announcements(AccessibilityDisplayOptions::didChangeNotification, "reduce-motion off"), 1);
    EXPECT_FALSE(AccessibilityDisplayOptions::shouldReduceMotion());
    EXPECT_TRUE(PowerState::isLowPowerModeEnabled());
    // Turns low power back off; reduce-motion is already off at this point.
    EXPECT_EQ(console.run("low-power off"), "");
}

TEST_F(SystemStateCommandsTest, RefusesWhatTheCommandsCannotMean) {
    EXPECT_EQ(console.run("reduce-motion yes"),
              "reduce-motion: STATE must be on or off (got yes)\n");
    EXPECT_EQ(console.run("low-power 1"), "low-power: STATE must be on or off (got 1)\n");
    EXPECT_EQ(console.run("notification-permission maybe"),
              "notification-permission: MODE must be allow, deny or ask (got maybe)\n");
    // The refused lines changed nothing: low power stays off and the permission stays undecided.
    EXPECT_FALSE(platform::appkit::PowerState::isLowPowerModeEnabled());
    EXPECT_EQ(centre.permission(), Permission::undecided);
}

TEST_F(SystemStateCommandsTest, SwitchesThePermissionAndListsDeliveredNotifications) {
    EXPECT_EQ(console.run("notifications"), "no notifications\n");
    // A notification added while the permission is undecided is never listed, even after the
    // permission is allowed below.
    centre.add({"early", {"Refused", "not shown", true}});
    EXPECT_EQ(console.run("notifications"), "no notifications\n");

    EXPECT_EQ(console.run("notification-permission allow"), "");
    EXPECT_EQ(centre.permission(), Permission::allowed);
    centre.add({"a", {"Title", "Body", true}});
    centre.add({"b", {"Second", "Line", true}});
    // Each delivered notification is listed as identifier, title and body, in the order added.
    EXPECT_EQ(console.run("notifications"), "a: Title — Body\nb: Second — Line\n");

    EXPECT_EQ(console.run("notification-permission deny"), "");
    EXPECT_EQ(centre.permission(), Permission::denied);
    EXPECT_EQ(console.run("notification-permission ask"), "");
    EXPECT_EQ(centre.permission(), Permission::undecided);
    // Removes the delivered notifications from the shared centre.
    centre.removeDeliveredNotifications({"a", "b"});
}

} // namespace
