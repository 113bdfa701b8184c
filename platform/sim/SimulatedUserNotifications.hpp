#pragma once

#include "platform/appkit/UserNotificationCenter.hpp"
#include "platform/runtime/DispatchQueue.hpp"

#include <mutex>
#include <vector>

namespace platform::sim {

// The desktop's user-notification centre. The user's permission starts undecided; the first
// request for authorisation asks the simulated user, whose answer (yes unless a test says
// otherwise) is kept. Delivered notifications stay until removed, newest last. Completions run
// on the centre's own serial queue.
class SimulatedUserNotifications final : public appkit::UserNotificationCenter {
public:
    enum class Permission { undecided, allowed, denied };

    static SimulatedUserNotifications& shared();

    void getNotificationSettings(SettingsCompletion completion) override;
    void requestAuthorization(uint64_t options, AuthorizationCompletion completion) override;
    void add(appkit::UserNotificationRequest request) override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;

    // The desktop's side (any thread).
    Permission permission() const;
    void setPermission(Permission permission);
    // What the simulated user answers when asked while the permission is undecided.
    void setAnswerWhenAsked(bool allow);
    std::vector<appkit::UserNotificationRequest> delivered() const;
    // How many times the application asked for authorisation.
    size_t authorizationRequests() const;
    // Returns once every completion handed to the centre's queue so far has run.
    void waitUntilIdle();

private:
    SimulatedUserNotifications();

    mutable std::mutex mutex_;
    Permission permission_ = Permission::undecided;
    bool answerWhenAsked_ = true;
    size_t requests_ = 0;
    std::vector<appkit::UserNotificationRequest> delivered_;
    runtime::DispatchQueue queue_{"user-notifications", 1};
};

} // namespace platform::sim
