/*
 * Checks what the console's `default` and `global` write against the settings Noctavo reads. A
 * fixed table names each read key, the suite it is read from, a phrase for the expected value, and
 * a test that decodes a value as the key's type. `writeCheckedSetting` looks the key up and checks
 * the value only where Noctavo reads it in the given domain, throwing before anything is stored
 * when the decode fails. It then stores the value and returns a note for keys Noctavo would not
 * read from there.
 */
#include "app/SettingCommands.hpp"

#include "app-frame/SettingsKeys.hpp"
#include "engine/SettingsKeys.hpp"
#include "platform/defaults/Key.hpp"
#include "platform/keyboard/KeyRepeatPreferences.hpp"
#include "platform/sim/ConsoleError.hpp"
#include "platform/sim/ConsoleLimits.hpp"
#include "platform/sim/ConsoleText.hpp"
#include "platform/sim/DesktopCommands.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace noctavo {

namespace {

using platform::defaults::PlistCoding;
using platform::defaults::PlistValue;
using platform::defaults::Suite;
using Domain = platform::defaults::UserDefaults::Domain;
using Arguments = platform::sim::Console::Arguments;

// A setting Noctavo reads: where it reads it, and which values it can read.
struct ReadSetting {
    std::string key;
    Suite suite;
    // The phrase put after "expects" in the refusal.
    const char* expects;
    // True when the value decodes as the setting's type. A plain function pointer works because
    // the lambdas capture nothing.
    bool (*reads)(const PlistValue&);
};

template <class T>
ReadSetting readAs(const platform::defaults::Key<T>& key, const char* expects) {
    return {key.name(), key.suite(), expects,
            [](const PlistValue& value) { return PlistCoding<T>::decode(value).has_value(); }};
}

// For keys known only by name. Any value that decodes as a double passes, whole or not.
ReadSetting readAsNumber(const char* key) {
    return {key, Suite::Standard, "a number",
            [](const PlistValue& value) { return PlistCoding<double>::decode(value).has_value(); }};
}

const std::vector<ReadSetting>& readSettings() {
    using Keys = noctavo::SettingsKeys;
    using FrameKeys = kelvara::SettingsKeys;
    using platform::keyboard::KeyRepeatPreferences;
    constexpr const char* kSwitch = "true or false";
    // Built on the first call and never freed, so pointers into it from `readSetting` stay valid.
    static const auto* settings = new std::vector<ReadSetting>{
        readAs(Keys::adaptLuminance(), kSwitch),
        readAs(Keys::useOnlyOverlay(), kSwitch),
        readAs(Keys::brightnessKeysEnabled(), kSwitch),
        readAs(Keys::brightnessKeysAllMonitors(), kSwitch),
        readAs(Keys::brightnessSplineMapping(),
               "a dictionary of curve points, which a console line cannot write"),
        readAs(Keys::displaysExcludedFromAll(),
               "a list of display UUIDs, which a console line cannot write"),
        readAs(Keys::fnState(), kSwitch),
        readAs(FrameKeys::launchCount(), "a whole number"),
        readAs(FrameKeys::hideMenubarIcon(), kSwitch),
        readAs(FrameKeys::popoverClosed(), kSwitch),
        readAsNumber(KeyRepeatPreferences::initialKeyRepeatKey),
        readAsNumber(KeyRepeatPreferences::keyRepeatKey),
    };
    return *settings;
}

const ReadSetting* readSetting(const std::string& key) {
    const auto& settings = readSettings();
    // An exact-name linear search whose first match wins. It returns null for a key not in the
    // table.
    const auto found = std::find_if(settings.begin(), settings.end(),
                                    [&key](const ReadSetting& s) { return s.key == key; });
    return found == settings.end() ? nullptr : &*found;
}

// What a value stored there is to Noctavo: nothing to say when it reads it.
std::string note(const std::string& key, Domain domain, const ReadSetting* setting) {
    const std::string shown = platform::sim::printable(key);
    if (!setting) {
        return shown + " stored; Noctavo does not read it";
    }
    // Example: a key read only from the global preferences, written with `default`, is stored, and
    // this note points to `global`.
    if (domain == Domain::Application && setting->suite == Suite::GlobalPreferences) {
        return shown + " stored; Noctavo reads it only from the global preferences (`global` "
                       "writes those)";
    }
    return "";
}

std::string writeCheckedSetting(const Arguments& args, Domain domain) {
    // The key's length is capped at the console's name limit before any lookup.
    const auto key = args.text("KEY", platform::sim::kMaxNameLength);
    const auto* setting = readSetting(key);
    // A global write is checked for every known key. An application write is checked only for keys
    // read from the standard suite, since the others are not read from there. So `default foo 3`
    // is stored unchecked and the note says Noctavo does not read foo.
    const bool readHere =
        setting && (domain == Domain::Global || setting->suite == Suite::Standard);
    // The throw comes before `writeSetting`, so a refused value never replaces the stored one.
    if (readHere && !setting->reads(platform::sim::typedSettingValue(args.text("VALUE")))) {
        throw platform::sim::ConsoleError(args.command() + ": " + key + " expects " +
                                          setting->expects + " (got " +
                                          platform::sim::shownArgument(args.text("VALUE")) + ")");
    }
    platform::sim::writeSetting(args, domain);
    // Empty when Noctavo reads the key where it was written.
    return note(key, domain, setting);
}

} // namespace

// Both commands share one path and differ only in the domain they write.
void addSettingCommands(platform::sim::Console& console) {
    console.addCommand(
        "default",
        "default KEY VALUE: another process writes the application's setting; a "
        "setting Noctavo reads takes only a value of its type",
        [](const Arguments& args) { return writeCheckedSetting(args, Domain::Application); });
    console.addCommand(
        "global",
        "global KEY VALUE: another process writes a global preference; one "
        "Noctavo reads takes only a value of its type",
        [](const Arguments& args) { return writeCheckedSetting(args, Domain::Global); });
}

} // namespace noctavo
