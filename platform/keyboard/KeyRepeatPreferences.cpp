#include "platform/keyboard/KeyRepeatPreferences.hpp"

#include "platform/defaults/PlistCoding.hpp"
#include "platform/defaults/UserDefaults.hpp"

namespace platform::keyboard {

namespace {

using defaults::UserDefaults;

// The system-wide values live in the global preferences and show through the standard
// domain, where the application reads them.
double read(const char* key) {
    auto value = UserDefaults::standard().object(key);
    auto number = value ? defaults::PlistCoding<double>::decode(*value) : std::nullopt;
    return number.value_or(0.0);
}

void write(const char* key, std::optional<double> value) {
    UserDefaults::standard().setFromAnotherProcess(
        UserDefaults::Domain::Global, key,
        value ? std::optional<defaults::PlistValue>(*value) : std::nullopt);
}

} // namespace

double KeyRepeatPreferences::initialKeyRepeat() {
    return read(initialKeyRepeatKey);
}

double KeyRepeatPreferences::keyRepeat() {
    return read(keyRepeatKey);
}

void KeyRepeatPreferences::setInitialKeyRepeat(std::optional<double> value) {
    write(initialKeyRepeatKey, value);
}

void KeyRepeatPreferences::setKeyRepeat(std::optional<double> value) {
    write(keyRepeatKey, value);
}

} // namespace platform::keyboard
