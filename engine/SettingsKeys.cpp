/*
 * Gives each engine setting a key that is built on the first call to its accessor. The key's
 * default is registered at that moment, so a read before any write returns the default.
 */
#include "engine/SettingsKeys.hpp"

#include "platform/defaults/UserDefaults.hpp"

namespace noctavo {

namespace {

template <class T>
const platform::defaults::Key<T>&
makeKey(const char* name, T defaultValue,
        platform::defaults::Suite suite = platform::defaults::Suite::Standard) {
    // Allocated and never freed, so the reference each accessor returns stays valid for the whole
    // process, even while statics are torn down at exit.
    auto* key = new platform::defaults::Key<T>(name, std::move(defaultValue), nullptr, suite);
    key->store(); // registers the default on creation
    return *key;
}

} // namespace

const SettingsKeys::BoolKey& SettingsKeys::adaptLuminance() {
    // A function-local static: the key is made on the first call only, and concurrent first calls
    // wait for that one construction.
    static const auto& key = makeKey("adaptLuminance", false);
    return key;
}

const SettingsKeys::BoolKey& SettingsKeys::useOnlyOverlay() {
    static const auto& key = makeKey("useOnlyOverlay", false);
    return key;
}

const SettingsKeys::BoolKey& SettingsKeys::brightnessKeysEnabled() {
    static const auto& key = makeKey("brightnessKeysEnabled", true);
    return key;
}

const SettingsKeys::BoolKey& SettingsKeys::brightnessKeysAllMonitors() {
    static const auto& key = makeKey("brightnessKeysAllMonitors", false);
    return key;
}

const platform::defaults::Key<SplineMappings>& SettingsKeys::brightnessSplineMapping() {
    static const auto& key = makeKey("brightnessSplineMapping", SplineMappings{});
    return key;
}

const platform::defaults::Key<std::set<std::string>>& SettingsKeys::displaysExcludedFromAll() {
    static const auto& key = makeKey("displaysExcludedFromAll", std::set<std::string>{});
    return key;
}

// Read from the system's global preferences; when that suite cannot be opened, from the
// application's own view of the settings, where it normally reads its default.
const SettingsKeys::BoolKey& SettingsKeys::fnState() {
    // The suite is chosen once, on the first call, and kept even if the global suite's
    // availability changes later.
    static const auto& key =
        makeKey("com.apple.keyboard.fnState", false,
                platform::defaults::UserDefaults::standard().globalSuiteAvailable()
                    ? platform::defaults::Suite::GlobalPreferences
                    : platform::defaults::Suite::Standard);
    return key;
}

} // namespace noctavo
