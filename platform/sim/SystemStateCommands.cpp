/*
 * Registers console commands that drive the simulated system states. reduce-motion and low-power
 * read an on/off argument and set the matching motion preference. notifications prints what the
 * shared notification centre has delivered, and notification-permission maps a mode word onto a
 * permission. Every command answers with text, and the setters answer with an empty string.
 */
#include "platform/sim/SystemStateCommands.hpp"

#include "platform/sim/Console.hpp"
#include "platform/sim/ConsoleText.hpp"
#include "platform/sim/SimulatedMotionPreferences.hpp"
#include "platform/sim/SimulatedUserNotifications.hpp"

#include <string>

namespace platform::sim {

namespace {

// Only the exact lower-case words "on" and "off" are accepted; anything else, such as "On" or "1",
// goes to refuse with the STATE argument named.
bool onOff(const ConsoleArguments& args) {
    const auto state = args.text("STATE");
    if (state != "on" && state != "off") {
        args.refuse("STATE", "must be on or off");
    }
    return state == "on";
}

// Builds one line for each delivered request, with every field passed through printable, then
// drops the final newline so that two requests give two lines joined by a single break. When
// nothing was delivered, the reply is a fixed phrase rather than an empty string.
std::string deliveredNotifications() {
    std::string text;
    for (const auto& request : SimulatedUserNotifications::shared().delivered()) {
        text += printable(request.identifier) + ": " + printable(request.content.title) + " — " +
                printable(request.content.body) + "\n";
    }
    if (text.empty()) {
        return "no notifications";
    }
    text.pop_back();
    return text;
}

// "ask" puts the permission back to undecided, so the application is asked again; the reply is
// always the empty string.
std::string notificationPermission(const ConsoleArguments& args) {
    using Permission = SimulatedUserNotifications::Permission;
    const auto mode = args.text("MODE");
    Permission permission = Permission::undecided;
    if (mode == "allow") {
        permission = Permission::allowed;
    } else if (mode == "deny") {
        permission = Permission::denied;
    } else if (mode == "ask") {
        permission = Permission::undecided;
    } else {
        args.refuse("MODE", "must be allow, deny or ask");
    }
    SimulatedUserNotifications::shared().setPermission(permission);
    return "";
}

} // namespace

// notificationPermission is passed as it is because it already has the callback's shape; the other
// commands are wrapped in lambdas that adapt or ignore the arguments.
void addSystemStateCommands(Console& console) {
    console.addCommand("reduce-motion",
                       "reduce-motion STATE: turns the accessibility option to reduce motion on "
                       "or off",
                       [](const ConsoleArguments& args) {
                           SimulatedMotionPreferences::setReduceMotion(onOff(args));
                           return std::string();
                       });
    console.addCommand("low-power", "low-power STATE: turns low-power mode on or off",
                       [](const ConsoleArguments& args) {
                           SimulatedMotionPreferences::setLowPowerMode(onOff(args));
                           return std::string();
                       });
    console.addCommand("notifications",
                       "notifications: lists the delivered notifications (identifier: title — "
                       "body), oldest first",
                       [](const ConsoleArguments&) { return deliveredNotifications(); });
    console.addCommand("notification-permission",
                       "notification-permission MODE: allows or denies the application's "
                       "notifications, or makes it ask again (allow, deny, ask)",
                       notificationPermission);
}

} // namespace platform::sim
