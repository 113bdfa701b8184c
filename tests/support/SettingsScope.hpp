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
// Writes back, as another process would (every subscriber hears of it), the keys that differ;
// true when it wrote any.
bool restoreSettings(const StoredSettings& found);

// Gives the settings store back the values it found when it goes. When that writes anything,
// the clock moves on a second, so that what the subscribers make of it (the settings cells
// follow another writer after a short delay) happens within the test. A fixture holds one as
// a member; a test without a fixture holds one before it writes.
class SettingsScope {
public:
    SettingsScope() : found_(storedSettings()) {}
    ~SettingsScope();
    // Restores them now (a fixture that lets time pass after it), and again when it goes.
    void restore() const;
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

private:
    StoredSettings found_;
};

} // namespace testsupport
