#pragma once

#include "platform/notify/NotificationCenter.hpp"
#include "platform/reactive/Subject.hpp"

#include <optional>
#include <string>
#include <vector>

namespace platform::appkit {

// An application running on the desktop; bundle identifiers are optional.
struct RunningApplication {
    int32_t processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
    std::string localizedName;
    bool operator==(const RunningApplication&) const = default;
};

// The shared workspace: running applications, the front application, and the workspace's
// notifications. Any thread may read; the desktop changes it.
class Workspace {
public:
    static constexpr const char* activeSpaceDidChangeNotification =
        "NSWorkspaceActiveSpaceDidChangeNotification";
    static constexpr const char* willSleepNotification = "NSWorkspaceWillSleepNotification";
    static constexpr const char* didWakeNotification = "NSWorkspaceDidWakeNotification";
    static constexpr const char* screensDidSleepNotification =
        "NSWorkspaceScreensDidSleepNotification";
    static constexpr const char* screensDidWakeNotification =
        "NSWorkspaceScreensDidWakeNotification";

    static Workspace& shared();

    std::vector<RunningApplication> runningApplications() const { return running_.value(); }
    // The current list first, then every change.
    reactive::Publisher<std::vector<RunningApplication>> runningApplicationsPublisher() const {
        return running_.publisher();
    }
    std::optional<RunningApplication> frontmostApplication() const { return front_.value(); }
    reactive::Publisher<std::optional<RunningApplication>> frontmostApplicationPublisher() const {
        return front_.publisher();
    }
    notify::NotificationCenter& notificationCenter() const {
        return notify::NotificationCenter::workspaceCenter();
    }
    // This process as a running application.
    RunningApplication currentApplication() const;

    // The desktop's side.
    void launched(RunningApplication application);
    void terminated(int32_t processIdentifier);
    void setFrontmost(std::optional<RunningApplication> application);

private:
    Workspace();

    reactive::CurrentValueSubject<std::vector<RunningApplication>> running_{{}};
    reactive::CurrentValueSubject<std::optional<RunningApplication>> front_{std::nullopt};
};

} // namespace platform::appkit
