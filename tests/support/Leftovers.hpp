#pragma once

#include "tests/support/DesktopScope.hpp"
#include "tests/support/SettingsScope.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// What a test can leave behind in the process for the tests after it, on the simulated
// desktop, the main run loop and the settings store: cheap to take before and after each test.
struct Leftovers {
    DesktopState desktop;
    std::vector<int> windowsOnScreen;
    size_t statusItems = 0;
    size_t queuedTimers = 0;
    std::vector<std::pair<uint32_t, uint32_t>> hotKeys; // key code, modifiers
    size_t eventMonitors = 0;
    uint64_t modifierFlags = 0;
    bool applicationActive = false;
    std::string keyboardLayout;
    StoredSettings settings;
    // Files in the settings folder besides the store's own.
    std::vector<std::string> files;
    std::string workingFolder;
    std::vector<std::string> childProcesses;
    std::vector<std::string> environment; // NAME=value, sorted
    bool reduceMotion = false;
    bool lowPowerMode = false;
    size_t otherApplicationsWindows = 0;
    std::vector<std::string> cloudKeys;
    size_t captureStreams = 0;
    bool clientSessionEnded = false;
    bool animationsCompleteImmediately = false;
    int notificationPermission = 0;
    std::vector<std::string> deliveredNotifications;
    std::vector<bool> logTypesEnabled;

    static Leftovers now();
    // One line for each thing left behind since `before`.
    std::vector<std::string> since(const Leftovers& before) const;
    // Puts back what can be put back from outside the test (the desktop, windows on screen,
    // settings, the environment, the working folder, the system's states, the cloud's keys,
    // notifications, log levels), so that a leak fails only the test that made it.
    static void restore(const Leftovers& before);

private:
    // What there is more of than before (displays, windows, timers…), and what changed.
    void addedSince(const Leftovers& before, std::vector<std::string>& lines) const;
    void changedSince(const Leftovers& before, std::vector<std::string>& lines) const;
};

} // namespace testsupport
