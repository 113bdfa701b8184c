/*
 * Takes a snapshot of what a test can leave behind in the shared process: desktop, windows, status
 * items, timers, hot keys, event monitors, settings, files, working folder, environment, child
 * processes, cloud keys, notifications, preferences and log levels. since() compares this snapshot
 * with an earlier one and gives one readable line per difference, first things added (addedSince),
 * then values changed (changedSince). restore() takes a fresh snapshot and puts back what can be
 * set from outside. Counts such as status items, timers, event monitors, capture streams and child
 * processes are only reported, not undone.
 */
#include "tests/support/Leftovers.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/MotionPreferences.hpp"
#include "platform/appkit/StatusBar.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/OtherWindows.hpp"
#include "platform/sim/SimulatedCloudStore.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "platform/sim/SimulatedKeyboardLayouts.hpp"
#include "platform/sim/SimulatedMotionPreferences.hpp"
#include "platform/sim/SimulatedScreenCapture.hpp"
#include "platform/sim/SimulatedUserNotifications.hpp"
#include "platform/ui/Transaction.hpp"
#include "tests/support/ChildProcesses.hpp"
#include "tests/support/DesktopScope.hpp"
#include "tests/support/SettingsScope.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace testsupport {

using platform::defaults::UserDefaults;
using platform::sim::SimulatedDesktop;

namespace {

using platform::log::LogType;
// Indexed in step with logTypesEnabled in now() and restore(), so order and length must stay in
// step with it.
constexpr LogType kLogTypes[] = {LogType::Default, LogType::Info, LogType::Debug, LogType::Error,
                                 LogType::Fault};

// Whether the file belongs to the program's own store: a domain's file, or its temporary
// while a save is in flight.
bool isStoreFile(const std::string& name) {
    // Matched as a substring, so a temporary file whose name contains the domain followed by
    // ".json" also counts as part of the store.
    for (const std::string domain : {"com.noctavo.app", UserDefaults::kGlobalDomain}) {
        if (name.find(domain + ".json") != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> filesBesideTheStore() {
    std::vector<std::string> names;
    // With the error_code overload, a missing folder yields no names instead of throwing.
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(UserDefaults::configurationFolder(), error)) {
        auto name = entry.path().filename().string();
        if (!isStoreFile(name)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

std::vector<std::string> environmentNow() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        variables.emplace_back(*variable);
    }
    // The comparisons do not depend on order, but sorting lists the variables by name, so report
    // lines come out in a stable order.
    std::sort(variables.begin(), variables.end());
    return variables;
}

// Each window as the window server shows it: its level, frame (bottom-left) and opacity.
std::string describedWindows(const std::vector<int>& numbers) {
    std::ostringstream text;
    for (const auto number : numbers) {
        // A number the window server no longer knows adds nothing to the text.
        if (const auto state = SimulatedDesktop::shared().windowServer().window(number)) {
            const auto& f = state->frame;
            text << " (level " << state->level << " at " << f.minX() << "," << f.minY() << " "
                 << f.width() << "x" << f.height() << " alpha " << state->alpha << ")";
        }
    }
    return text.str();
}

template <class T>
bool contains(const std::vector<T>& all, const T& one) {
    return std::find(all.begin(), all.end(), one) != all.end();
}

// Only growth counts; a count that dropped gives 0, so freeing things is never reported.
size_t increase(size_t before, size_t after) {
    return after > before ? after - before : 0;
}

// What `after` holds that `before` did not.
template <class T>
std::vector<T> added(const std::vector<T>& before, const std::vector<T>& after) {
    std::vector<T> more;
    std::copy_if(after.begin(), after.end(), std::back_inserter(more),
                 [&](const T& t) { return !contains(before, t); });
    return more;
}

// Reports keys that were added, changed in value or removed. Example: before {a: 1, b: 2}, after
// {a: 1, b: 3, c: 4} gives " b c"; if a were also gone from after, " a" would follow.
std::string changedKeys(const StoredSettings& before, const StoredSettings& after) {
    std::string keys;
    for (const auto& [key, value] : after) {
        const auto old = before.find(key);
        if (old == before.end() || old->second != value) {
            keys += " " + key;
        }
    }
    for (const auto& [key, value] : before) {
        if (!after.contains(key)) {
            keys += " " + key;
        }
    }
    return keys;
}

} // namespace

Leftovers Leftovers::now() {
    auto& desktop = SimulatedDesktop::shared();
    // What is due on the run loop runs first, within the test that left it, and the
    // application hears of the last plug or unplug before anything is counted.
    desktop.displayServices().awaitAnnouncements();
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
    Leftovers state;
    state.desktop = DesktopState::now();
    state.windowsOnScreen = desktop.windowServer().windowList();
    state.statusItems = platform::appkit::StatusBar::system().items().size();
    state.queuedTimers = platform::runtime::ExecutorDriver::shared().pendingTimers();
    for (const auto& hotKey : platform::sim::SimulatedHotKeySystem::shared().registrations()) {
        // Each hot key is a (keyCode, modifiers) pair, sorted so the list does not depend on
        // registration order.
        state.hotKeys.emplace_back(hotKey.keyCode, hotKey.modifiers);
    }
    std::sort(state.hotKeys.begin(), state.hotKeys.end());
    state.eventMonitors = platform::input::EventMonitors::shared().monitorCount();
    state.modifierFlags = platform::sim::SimulatedKeyboard::shared().modifierFlags();
    // Counts as active if either the application or the event monitors say so; restore() sets both
    // back.
    state.applicationActive = platform::appkit::Application::shared().isActive() ||
                              platform::input::EventMonitors::shared().isApplicationActive();
    state.keyboardLayout =
        platform::sim::SimulatedKeyboardLayouts::shared().currentLayout()->identifier();
    state.settings = storedSettings();
    state.files = filesBesideTheStore();
    state.workingFolder = std::filesystem::current_path().string();
    state.childProcesses = testsupport::childProcesses();
    state.environment = environmentNow();
    state.reduceMotion = platform::appkit::AccessibilityDisplayOptions::shouldReduceMotion();
    state.lowPowerMode = platform::appkit::PowerState::isLowPowerModeEnabled();
    state.otherApplicationsWindows = platform::sim::OtherWindows::shared().windows().size();
    for (const auto& [key, value] :
         platform::sim::SimulatedCloudStore::shared().dictionaryRepresentation()) {
        state.cloudKeys.push_back(key);
    }
    state.captureStreams = platform::sim::SimulatedScreenCapture::shared().runningStreams().size();
    state.clientSessionEnded = desktop.clientSessionEnded();
    state.animationsCompleteImmediately = platform::ui::animationsCompleteImmediately();
    auto& notifications = platform::sim::SimulatedUserNotifications::shared();
    state.notificationPermission = static_cast<int>(notifications.permission());
    for (const auto& request : notifications.delivered()) {
        state.deliveredNotifications.push_back(request.identifier);
    }
    for (const auto type : kLogTypes) {
        state.logTypesEnabled.push_back(platform::log::SystemLog::shared().isEnabled(type));
    }
    return state;
}

std::vector<std::string> Leftovers::since(const Leftovers& before) const {
    std::vector<std::string> lines;
    addedSince(before, lines);
    changedSince(before, lines);
    return lines;
}

void Leftovers::addedSince(const Leftovers& before, std::vector<std::string>& lines) const {
    auto more = [&lines](size_t count, const char* what) {
        if (count > 0) {
            // Example: 2 and "hot keys registered" give "2 more hot keys registered".
            lines.push_back(std::to_string(count) + " more " + what);
        }
    };
    more(added(before.desktop.displays, desktop.displays).size(), "displays plugged");
    more(added(before.desktop.wallpapered, desktop.wallpapered).size(),
         "displays given a wallpaper of their own");
    // New windows are described one by one rather than counted.
    if (const auto windows = added(before.windowsOnScreen, windowsOnScreen); !windows.empty()) {
        lines.push_back("windows on screen:" + describedWindows(windows));
    }
    more(increase(before.statusItems, statusItems), "status items in the menu bar");
    more(increase(before.queuedTimers, queuedTimers), "timers queued on the main executor");
    more(added(before.hotKeys, hotKeys).size(), "hot keys registered");
    // Arguments reversed: this finds hot keys registered at the start that are gone now, so a test
    // that unregisters one it did not register is reported too.
    if (const auto gone = added(hotKeys, before.hotKeys); !gone.empty()) {
        lines.push_back(std::to_string(gone.size()) + " hot keys registered before are no more");
    }
    more(increase(before.eventMonitors, eventMonitors), "event monitors installed");
    more(added(before.desktop.otherApplications, desktop.otherApplications).size(),
         "other applications running");
    more(increase(before.otherApplicationsWindows, otherApplicationsWindows),
         "windows of other applications open");
    more(added(before.deliveredNotifications, deliveredNotifications).size(),
         "user notifications delivered");
    more(increase(before.captureStreams, captureStreams), "screen capture streams running");
    more(added(before.cloudKeys, cloudKeys).size(), "keys in the cloud store");
    // Child processes are compared by pid string; one that was already there before the test is
    // not counted.
    more(added(before.childProcesses, childProcesses).size(), "child processes left");
    if (const auto newFiles = added(before.files, files); !newFiles.empty()) {
        std::string names;
        for (const auto& name : newFiles) {
            names += " " + name;
        }
        lines.push_back("files in the settings folder:" + names);
    }
}

void Leftovers::changedSince(const Leftovers& before, std::vector<std::string>& lines) const {
    if (const auto keys = changedKeys(before.settings, settings); !keys.empty()) {
        lines.push_back("settings changed:" + keys);
    }
    auto changed = [&lines](bool differs, const char* what) {
        if (differs) {
            lines.push_back(what);
        }
    };
    changed(desktop.displayQueriesFail != before.desktop.displayQueriesFail,
            "the display services answer an injected error");
    changed(workingFolder != before.workingFolder, "the working folder changed");
    // Entries are "NAME=value" strings, so a changed value shows up in both loops. PATH going from
    // a to b gives "environment changed: PATH=b" here and "environment changed: PATH was a" below.
    for (const auto& variable : added(before.environment, environment)) {
        lines.push_back("environment changed: " + variable);
    }
    for (const auto& variable : added(environment, before.environment)) {
        lines.push_back("environment changed: " + variable.substr(0, variable.find('=')) + " was " +
                        variable.substr(variable.find('=') + 1));
    }
    changed(modifierFlags != before.modifierFlags, "modifier keys held down");
    changed(applicationActive != before.applicationActive,
            "the application's active state changed");
    changed(keyboardLayout != before.keyboardLayout, "keyboard layout changed");
    changed(reduceMotion != before.reduceMotion, "reduce motion switched");
    changed(lowPowerMode != before.lowPowerMode, "low-power mode switched");
    changed(desktop.appearance != before.desktop.appearance, "system appearance changed");
    changed(clientSessionEnded != before.clientSessionEnded, "the client session ended");
    changed(animationsCompleteImmediately != before.animationsCompleteImmediately,
            "animations switched to complete at once");
    changed(logTypesEnabled != before.logTypesEnabled, "log levels changed");
    changed(notificationPermission != before.notificationPermission,
            "notification permission changed");
}

void Leftovers::restore(const Leftovers& before) {
    auto& desktop = SimulatedDesktop::shared();
    // Snapshot taken before anything is put back, so the lists below compare what the test left
    // against the earlier snapshot.
    const auto now = Leftovers::now();
    before.desktop.restore();
    for (const auto& key : added(before.cloudKeys, now.cloudKeys)) {
        platform::sim::SimulatedCloudStore::shared().remove(key);
    }
    // Windows on screen that were not there before are withdrawn by number.
    for (const auto number : added(before.windowsOnScreen, now.windowsOnScreen)) {
        desktop.windowServer().withdraw(number);
    }
    std::filesystem::current_path(before.workingFolder);
    // Variables that are new or changed are unset first, then every captured one is set again, so
    // changed values end as they were and removed ones come back.
    for (const auto& variable : added(before.environment, now.environment)) {
        ::unsetenv(variable.substr(0, variable.find('=')).c_str());
    }
    for (const auto& variable : before.environment) {
        const auto equals = variable.find('=');
        ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    restoreSettings(before.settings);
    // Both sides are set, because now() counts the application active if either one says so.
    if (now.applicationActive != before.applicationActive) {
        auto& application = platform::appkit::Application::shared();
        before.applicationActive ? application.activate(true) : application.deactivate();
        platform::input::EventMonitors::shared().setApplicationActive(before.applicationActive);
    }
    if (now.reduceMotion != before.reduceMotion) {
        platform::sim::SimulatedMotionPreferences::setReduceMotion(before.reduceMotion);
    }
    if (now.lowPowerMode != before.lowPowerMode) {
        platform::sim::SimulatedMotionPreferences::setLowPowerMode(before.lowPowerMode);
    }
    // Set every time, whether or not it changed.
    platform::ui::setAnimationsCompleteImmediately(before.animationsCompleteImmediately);
    // The session is begun again only if it ended during the test.
    if (now.clientSessionEnded && !before.clientSessionEnded) {
        desktop.beginClientSession();
    }
    auto& notifications = platform::sim::SimulatedUserNotifications::shared();
    // The permission is stored as an int and cast back here.
    notifications.setPermission(static_cast<platform::sim::SimulatedUserNotifications::Permission>(
        before.notificationPermission));
    notifications.removeDeliveredNotifications(
        added(before.deliveredNotifications, now.deliveredNotifications));
    // Paired with kLogTypes by index.
    for (size_t i = 0; i < before.logTypesEnabled.size(); ++i) {
        platform::log::SystemLog::shared().setEnabled(kLogTypes[i], before.logTypesEnabled[i]);
    }
    // Drains the executor so the application handles everything put back before the next test
    // starts.
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
}

} // namespace testsupport
