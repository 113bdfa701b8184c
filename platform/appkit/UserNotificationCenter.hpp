#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::appkit {

// Whether the system lets the application show a kind of notification.
enum class NotificationSetting { notSupported, disabled, enabled };

// What the system lets the application do with its notifications.
struct UserNotificationSettings {
    NotificationSetting alertSetting = NotificationSetting::disabled;
};

// The visible part of a notification.
struct UserNotificationContent {
    std::string title;
    std::string body;
    bool defaultSound = false;
    bool operator==(const UserNotificationContent&) const = default;
};

// A notification to deliver: without a trigger, it is delivered at once.
struct UserNotificationRequest {
    std::string identifier;
    UserNotificationContent content;
    bool operator==(const UserNotificationRequest&) const = default;
};

// The system's user notifications, a seam: settings, authorisation, delivery and removal of
// delivered notifications by identifier. Any thread may call; the completions run on the
// centre's own thread, never on the caller's.
class UserNotificationCenter {
public:
    using SettingsCompletion = std::function<void(const UserNotificationSettings&)>;
    // Granted or not, and the reason when the request itself failed.
    using AuthorizationCompletion =
        std::function<void(bool granted, const std::optional<std::string>& error)>;

    static UserNotificationCenter& current();
    virtual ~UserNotificationCenter() = default;

    virtual void getNotificationSettings(SettingsCompletion completion) = 0;
    // `options` are the kinds of notification asked for (alert, sound, badge bits).
    virtual void requestAuthorization(uint64_t options, AuthorizationCompletion completion) = 0;
    // Delivers the request when the application may notify; a request with the identifier of
    // a delivered notification replaces it. The result is not reported.
    virtual void add(UserNotificationRequest request) = 0;
    virtual void removeDeliveredNotifications(const std::vector<std::string>& identifiers) = 0;
};

} // namespace platform::appkit
