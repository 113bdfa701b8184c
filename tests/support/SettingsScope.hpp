#pragma once

#include "platform/defaults/PlistValue.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

// What the program's settings store holds in its two lasting domains, by key: the value in
// the application's domain and the one in the global domain.
using StoredSettings =
    std::map<std::string, std::pair<std::optional<platform::defaults::PlistValue>,
                                    std::optional<platform::defaults::PlistValue>>>;
StoredSettings storedSettings();
// Writes back, as another process would (every subscriber hears of it), the keys that differ.
void restoreSettings(const StoredSettings& found);

// Gives the settings store back the values it found when it goes, and lets the run loop run
// what the subscribers make of that. A fixture holds one as a member; a test without a
// fixture holds one before it writes.
class SettingsScope {
public:
    SettingsScope() : found_(storedSettings()) {}
    ~SettingsScope();
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

private:
    StoredSettings found_;
};

} // namespace testsupport
