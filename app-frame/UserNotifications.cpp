/*
 * Implements notifyUser. It reads the notification centre's settings, moves to the main queue, and
 * there posts at once when alerts are enabled. Otherwise it asks for authorisation and posts from
 * the answer's callback only when that is granted.
 */
#include "app-frame/UserNotifications.hpp"

#include "foundation/Dispatch.hpp"
#include "platform/appkit/UserNotificationCenter.hpp"

namespace kelvara {

namespace {

using platform::appkit::NotificationSetting;
using platform::appkit::UserNotificationCenter;
using platform::appkit::UserNotificationRequest;
using platform::appkit::UserNotificationSettings;

void post(const UserNotificationRequest& request) {
    UserNotificationCenter::current().add(request);
}

void postWhenAllowed(const UserNotificationSettings& settings,
                     const UserNotificationRequest& request) {
    // Any alert setting other than enabled leads to an authorisation request.
    if (settings.alertSetting == NotificationSetting::enabled) {
        post(request);
        return;
    }
    // The answer arrives on the centre's queue and posts from there.
    UserNotificationCenter::current().requestAuthorization(0, [request](bool granted, const auto&) {
        if (granted) {
            post(request);
        }
    });
}

} // namespace

void notifyUser(const std::string& identifier, const std::string& title, const std::string& body) {
    UserNotificationRequest request{identifier, {title, body, /*defaultSound=*/true}};
    UserNotificationCenter::current().getNotificationSettings(
        [request](const UserNotificationSettings& settings) {
            // The check, and any authorisation request, start from the main queue whatever queue
            // delivers the settings.
            mainAsync([settings, request] { postWhenAllowed(settings, request); });
        });
}

void removeDeliveredUserNotifications(const std::vector<std::string>& identifiers) {
    UserNotificationCenter::current().removeDeliveredNotifications(identifiers);
}

} // namespace kelvara
