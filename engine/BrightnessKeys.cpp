// The brightness keys of DisplayManager: F1/F2 and Shift-F1/Shift-F2 (with Control while the
// system's function-key preference is on) step brightness by one sixteenth.

#include "engine/DisplayManager.hpp"
#include "hotkeys/tavrel/HotKeyCenter.hpp"
#include "hotkeys/tavrel/KeyCombo.hpp"

#include <algorithm>

namespace noctavo {

namespace Defaults = platform::defaults::Defaults;
using platform::keyboard::LayoutKey;

namespace {

// One sixteenth of the 0 to 1 range per press: from 0.5, a step up gives 0.5625.
constexpr float kStep = 0.0625f;
constexpr tavrel::ModifierFlags kShift = platform::input::modifier::shift;
constexpr tavrel::ModifierFlags kControl = platform::input::modifier::control;

// The handler is moved into the action, which ignores the HotKey it is handed and runs on the main
// queue.
tavrel::HotKeyPtr makeHotkey(const char* identifier, LayoutKey key, tavrel::ModifierFlags flags,
                             std::function<void()> handler) {
    auto combo = tavrel::KeyCombo::make(key, flags); // F-keys always make a combination
    return tavrel::HotKey::make(identifier, *combo, tavrel::HotKey::ActionQueue::main, true,
                                [handler = std::move(handler)](tavrel::HotKey&) { handler(); });
}

} // namespace

// A true fnState means the F-keys act as function keys, so the combinations need Control.
std::string DisplayManager::functionKeysLabel(bool fnState) {
    return fnState ? "Use Ctrl+F1/F2 to control brightness" : "Use Fn+F1/F2 to control brightness";
}

std::vector<tavrel::HotKeyPtr> DisplayManager::hotkeys() const {
    return {brightnessDownHotkey, brightnessUpHotkey, brightnessShiftDownHotkey,
            brightnessShiftUpHotkey};
}

// A given fnState overrides the saved preference in choosing whether Control joins every
// combination. All four members are replaced on each call. With brightness keys disabled, they are
// built but not registered until brightnessKeysEnabledChanged(true).
void DisplayManager::setupHotkeys(std::optional<bool> fnState) {
    const bool control = fnState.value_or(Defaults::get(SettingsKeys::fnState()));
    const tavrel::ModifierFlags base = control ? kControl : 0;
    brightnessDownHotkey = makeHotkey("orbelle-brightness-down", LayoutKey::f1, base,
                                      [this] { handleBrightnessKey(-kStep); });
    brightnessUpHotkey = makeHotkey("orbelle-brightness-up", LayoutKey::f2, base,
                                    [this] { handleBrightnessKey(kStep); });
    // The Shift variants add Shift to the same base: with Control on, this one is
    // Control+Shift+F1.
    brightnessShiftDownHotkey =
        makeHotkey("orbelle-brightness-shift-down", LayoutKey::f1, base | kShift,
                   [this] { handleShiftBrightnessKey(-kStep); });
    brightnessShiftUpHotkey =
        makeHotkey("orbelle-brightness-shift-up", LayoutKey::f2, base | kShift,
                   [this] { handleShiftBrightnessKey(kStep); });
    if (Defaults::get(SettingsKeys::brightnessKeysEnabled())) {
        for (const auto& hotkey : hotkeys()) {
            tavrel::HotKeyCenter::shared().register_(hotkey);
        }
    }
}

// The old four must be unregistered first: setupHotkeys overwrites the members, and after that
// hotkeys() could no longer reach them.
void DisplayManager::functionKeysChanged(bool fnState) {
    fnKeysMenuItemText = functionKeysLabel(fnState);
    for (const auto& hotkey : hotkeys()) {
        tavrel::HotKeyCenter::shared().unregister(hotkey);
    }
    setupHotkeys(fnState);
}

// Only the current four are registered or unregistered; nothing is rebuilt, so the modifiers stay
// as they are.
void DisplayManager::brightnessKeysEnabledChanged(bool enabled) {
    for (const auto& hotkey : hotkeys()) {
        if (enabled) {
            tavrel::HotKeyCenter::shared().register_(hotkey);
        } else {
            tavrel::HotKeyCenter::shared().unregister(hotkey);
        }
    }
}

void DisplayManager::pollFunctionKeyPreference() {
    const bool fnState = Defaults::get(SettingsKeys::fnState());
    // The property is written only when the stored preference differs from it.
    if (fnState != fKeysAsFunctionKeys.get()) {
        fKeysAsFunctionKeys = fnState;
    }
}

void DisplayManager::handleBrightnessKey(float step) {
    pressBrightnessKey(brightnessKeysAllMonitors.wrappedValue(), step);
}

// Shift inverts the all-monitors setting. If plain keys change every display, Shift changes only
// the one under the pointer, and the reverse.
void DisplayManager::handleShiftBrightnessKey(float step) {
    pressBrightnessKey(!brightnessKeysAllMonitors.wrappedValue(), step);
}

// The display under the pointer is looked up once per press, for the change and its OSD.
void DisplayManager::pressBrightnessKey(bool allMonitors, float step) {
    // The master value is clamped to [0, 1]: 0.98 plus 0.0625 gives 1.
    if (allMonitors) {
        adjustBrightness(true, step);
        showBrightnessOSD(true);
        return;
    }
    // With no display under the pointer, the press changes nothing and shows no OSD.
    if (auto display = cursorDisplay()) {
        stepBrightness(*display, step);
        showBrightnessOSD(*display);
    }
}

void DisplayManager::adjustBrightness(bool allMonitors, float step) {
    if (allMonitors) {
        setBrightness(std::clamp(brightness_.get() + step, 0.0f, 1.0f));
    } else if (auto display = cursorDisplay()) {
        stepBrightness(*display, step);
    }
}

// A key's step is the user's own change: it is recorded as the display's curve point at once.
void DisplayManager::stepBrightness(Display& display, float step) {
    display.setBrightness(std::clamp(display.brightness().get() + step, 0.0f, 1.0f));
    // The mapping pairs the current master brightness with the display's clamped new value.
    recordSplineMapping(display, brightness_.get(), display.brightness().get());
}

void DisplayManager::showBrightnessOSD(bool allMonitors) {
    if (!allMonitors) {
        if (auto display = cursorDisplay()) {
            showBrightnessOSD(*display);
        }
        return;
    }
    // Shows one OSD on each online display, leaving out dummies.
    for (const auto& display : onlineWithoutDummies.get()) {
        showBrightnessOSD(*display);
    }
}

// The OSD's label names the method in use: "Gamma" when the display supports gamma, otherwise
// "Overlay".
void DisplayManager::showBrightnessOSD(Display& display) {
    display.showOSD("sun.max", display.brightness().get(),
                    display.supportsGamma() ? "Gamma" : "Overlay", std::nullopt, 0.0);
}

} // namespace noctavo
