#pragma once

#include <string>
#include <vector>

namespace kelvara {

// Posts a system notification with the default sound, delivered at once, after making sure
// the application may show alerts: when the centre's settings say alerts are off, it asks
// for authorisation first (once per call) and posts only when that is granted. A refusal is
// silent. Any thread.
void notifyUser(const std::string& identifier, const std::string& title, const std::string& body);

// Removes the delivered notifications with these identifiers. Any thread.
void removeDeliveredUserNotifications(const std::vector<std::string>& identifiers);

} // namespace kelvara
