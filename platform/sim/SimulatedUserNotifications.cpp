/*
 * Simulates the user-notification centre with a permission state, a delivered list and an
 * authorisation-request count, all under one mutex. Settings and authorisation answers are decided
 * at call time. Their completions then go to the centre's serial queue, so callers receive them
 * later and in call order. waitUntilIdle drains that queue with an empty sync job. Adding a
 * notification works only while permission is allowed.
 */
#include "platform/sim/SimulatedUserNotifications.hpp"

#include <algorithm>

namespace platform::sim {

using appkit::NotificationSetting;

SimulatedUserNotifications& SimulatedUserNotifications::shared() {
    // Never destroyed: its queue may still be running a completion while the process ends.
    static auto* centre = new SimulatedUserNotifications();
    return *centre;
}

SimulatedUserNotifications::SimulatedUserNotifications() = default;

void SimulatedUserNotifications::getNotificationSettings(SettingsCompletion completion) {
    appkit::UserNotificationSettings settings;
    // Only allowed maps to enabled; undecided and denied both report disabled.
    settings.alertSetting = permission() == Permission::allowed ? NotificationSetting::enabled
                                                                : NotificationSetting::disabled;
    queue_.async([completion = std::move(completion), settings] { completion(settings); });
}

void SimulatedUserNotifications::requestAuthorization(uint64_t /*options*/,
                                                      AuthorizationCompletion completion) {
    bool granted;
    {
        std::lock_guard lock(mutex_);
        ++requests_;
        // Only a request made while undecided consults the simulated answer, and the result is
        // kept. Every request is counted: three calls with the answer set to no give denied three
        // times and a count of 3.
        if (permission_ == Permission::undecided) {
            permission_ = answerWhenAsked_ ? Permission::allowed : Permission::denied;
        }
        // Captured by value, so a permission change after this call does not alter the answer
        // already queued.
        granted = permission_ == Permission::allowed;
    }
    queue_.async([completion = std::move(completion), granted] { completion(granted, {}); });
}

void SimulatedUserNotifications::add(appkit::UserNotificationRequest request) {
    std::lock_guard lock(mutex_);
    // Dropped without notice unless allowed; undecided counts as not allowed.
    if (permission_ != Permission::allowed) {
        return;
    }
    // A request reusing an identifier replaces the older one and moves to the end, so identifiers
    // stay unique and the newest is last.
    std::erase_if(delivered_, [&](const auto& d) { return d.identifier == request.identifier; });
    delivered_.push_back(std::move(request));
}

void SimulatedUserNotifications::removeDeliveredNotifications(
    const std::vector<std::string>& identifiers) {
    std::lock_guard lock(mutex_);
    std::erase_if(delivered_, [&](const auto& d) {
        // Identifiers that were never delivered are ignored.
        return std::ranges::find(identifiers, d.identifier) != identifiers.end();
    });
}

SimulatedUserNotifications::Permission SimulatedUserNotifications::permission() const {
    std::lock_guard lock(mutex_);
    return permission_;
}

void SimulatedUserNotifications::setPermission(Permission permission) {
    std::lock_guard lock(mutex_);
    permission_ = permission;
}

void SimulatedUserNotifications::setAnswerWhenAsked(bool allow) {
    std::lock_guard lock(mutex_);
    answerWhenAsked_ = allow;
}

std::vector<appkit::UserNotificationRequest> SimulatedUserNotifications::delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

size_t SimulatedUserNotifications::authorizationRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void SimulatedUserNotifications::waitUntilIdle() {
    queue_.sync([] {});
}

} // namespace platform::sim
