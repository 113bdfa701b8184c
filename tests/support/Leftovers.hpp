#pragma once

#include "platform/appkit/Appearance.hpp"
#include "platform/defaults/PlistValue.hpp"
#include "platform/displays/DisplayTypes.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// What a test can leave behind in the process for the tests after it, on the simulated
// desktop, the main run loop and the settings store: cheap to take before and after each test.
struct Leftovers {
    // A stored setting: its value in the application's domain and in the global one.
    using Stored = std::pair<std::optional<platform::defaults::PlistValue>,
                             std::optional<platform::defaults::PlistValue>>;

    std::vector<platform::displays::DisplayID> displays;
    size_t reconfigurationCallbacks = 0;
    std::vector<int> windowsOnScreen;
    size_t queuedTimers = 0;
    size_t hotKeys = 0;
    size_t eventMonitors = 0;
    uint64_t modifierFlags = 0;
    bool applicationActive = false;
    std::string keyboardLayout;
    std::map<std::string, Stored> settings;
    // Files in the settings folder besides the store's own.
    std::vector<std::string> files;
    std::string workingFolder;
    bool reduceMotion = false;
    bool lowPowerMode = false;
    platform::appkit::Appearance appearance;
    std::vector<int32_t> otherApplications;
    size_t otherApplicationsWindows = 0;
    size_t captureStreams = 0;
    bool clientSessionEnded = false;
    bool animationsCompleteImmediately = false;
    int notificationPermission = 0;
    std::vector<std::string> deliveredNotifications;
    std::vector<bool> logTypesEnabled;

    static Leftovers now();
    // One line for each thing left behind since `before`.
    std::vector<std::string> since(const Leftovers& before) const;
    // Puts back what can be put back from outside the test (displays, windows on screen,
    // settings, the system's states, other applications), so that a leak fails only the test
    // that made it.
    static void restore(const Leftovers& before);
};

} // namespace testsupport
