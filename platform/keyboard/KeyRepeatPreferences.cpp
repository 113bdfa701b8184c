#include "platform/keyboard/KeyRepeatPreferences.hpp"

#include <mutex>

namespace platform::keyboard {

namespace {

struct Values {
    std::mutex mutex;
    std::optional<double> initialKeyRepeat;
    std::optional<double> keyRepeat;
};

Values& values() {
    static auto* v = new Values();
    return *v;
}

double read(std::optional<double> Values::*field) {
    std::lock_guard lock(values().mutex);
    return (values().*field).value_or(0.0);
}

void write(std::optional<double> Values::*field, std::optional<double> value) {
    std::lock_guard lock(values().mutex);
    values().*field = value;
}

} // namespace

double KeyRepeatPreferences::initialKeyRepeat() {
    return read(&Values::initialKeyRepeat);
}

double KeyRepeatPreferences::keyRepeat() {
    return read(&Values::keyRepeat);
}

void KeyRepeatPreferences::setInitialKeyRepeat(std::optional<double> value) {
    write(&Values::initialKeyRepeat, value);
}

void KeyRepeatPreferences::setKeyRepeat(std::optional<double> value) {
    write(&Values::keyRepeat, value);
}

} // namespace platform::keyboard
