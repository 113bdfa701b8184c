/*
 * Tracks the modifier keys held down and switches hotkeys on and off to match. Flag changes from
 * the global and local monitors, and the catch-up after a space change, all go through
 * handleFlags. It stores the flags, publishes each key's state, registers or unregisters the
 * special hotkey and each family's hotkeys, then counts multi-taps. A layout change rebuilds the
 * key-code sets before it rebuilds the hotkeys.
 */
#include "hotkeys/kelvara/KeysManager.hpp"

#include "foundation/Dispatch.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/Precondition.hpp"

#include <limits>

namespace kelvara {

namespace {

using platform::input::EventMonitors;
using platform::notify::NotificationCenter;

// Two changes to the same modifier list count as one multi-tap when they are at most this many
// seconds apart.
constexpr double multiTapWindowSeconds = 0.4;
// Space-change notifications that arrive within this gap are folded into one spaceChanged call.
constexpr auto spaceChangeDebounce = std::chrono::milliseconds(50);

} // namespace

KeysManager& KeysManager::shared() {
    static auto* manager = new KeysManager();
    return *manager;
}

// The last-seen flags start from the flags held when the manager is made.
KeysManager::KeysManager() : lastModifierFlags(EventMonitors::shared().modifierFlags(), this) {
    for (auto& state : families_) {
        state = std::make_unique<HotkeyFamilyState>(this);
    }
    observeActiveSpace();
    observeLayout();
}

void KeysManager::observeActiveSpace() {
    observers.insert(NotificationCenter::workspaceCenter()
                         .publisher(activeSpaceDidChangeNotification)
                         .debounce(spaceChangeDebounce)
                         .sink([this](const platform::notify::Notification&) { spaceChanged(); }));
}

// The layout may change on any thread; the key-code sets and hotkeys belong to the main one.
void KeysManager::observeLayout() {
    observers.insert(NotificationCenter::defaultCenter().addObserver(
        platform::keyboard::KeyboardLayoutService::keyCodesChangedNotification, nullptr,
        [this](const platform::notify::Notification&) { mainAsync([this] { layoutChanged(); }); }));
}

// Modifiers released while the space changed never reach the monitors: catch up with them.
void KeysManager::spaceChanged() {
    if (lastModifierFlags.get() == 0) {
        return;
    }
    const ModifierFlags current =
        tavrel::filterModifierFlags(EventMonitors::shared().modifierFlags());
    // Returns when keys are still held and every one of them was held before. With last
    // lcmd|lshift and current lcmd, it stops here; with current 0, or a newly held key, it goes on
    // to handleFlags.
    if (current != 0 && (current & lastModifierFlags.get()) == current) {
        return;
    }
    handleFlags(current);
}

void KeysManager::layoutChanged() {
    recomputeKeyCodeSets();
    if (keepSpecialKeyPosition) {
        // The special key moves to whichever key now produces its old code, so it keeps its
        // position on the keyboard.
        if (auto code = specialKeyCode()) {
            setSpecialKey(platform::keyboard::KeyboardLayoutService::shared().key(*code));
        }
    }
    // This runs after the sets are rebuilt, so the hotkeys pick up the new layout's codes.
    reinitHotkeys();
}

void KeysManager::handleFlags(ModifierFlags f) {
    lastModifierFlags = f;
    auto held = [f](TriggerKey key) { return (f & deviceFlag(key)) != 0; };
    rcmd = held(TriggerKey::rcmd);
    ralt = held(TriggerKey::ralt);
    rshift = held(TriggerKey::rshift);
    rctrl = held(TriggerKey::rctrl);
    lcmd = held(TriggerKey::lcmd);
    lalt = held(TriggerKey::lalt);
    lshift = held(TriggerKey::lshift);
    lctrl = held(TriggerKey::lctrl);
    fn = (f & tavrel::flags::fnDevice) != 0;
    flags = listFromDeviceFlags(f);

    const bool testOnSpecialKey =
        testKeyCombo.get() && specialKey_.get() && testKeyCombo.get()->key() == *specialKey_.get();
    // While the test combination sits on the special key, the special hotkey is left as it is.
    if (!testOnSpecialKey) {
        if (allPressed(specialKeyModifiers_.get())) {
            registerSpecialHotkey();
        } else {
            unregisterSpecialHotkey();
        }
    }
    for (auto family : allHotkeyFamilies) {
        // A family with an empty modifier list counts as all pressed, so its hotkeys get
        // registered.
        if (allPressed(this->family(family).keyModifiers.get())) {
            registerHotkeys(family);
        } else {
            unregisterHotkeys(family);
        }
    }
    const TriggerKeyList list = flags.get();
    // Releasing every modifier ends here: it neither counts a tap nor calls onFlagsChanged.
    if (list.empty()) {
        return;
    }
    countMultiTap(list);
    if (onFlagsChanged) {
        onFlagsChanged(f);
    }
}

// The window runs from the previous counted change with the same list.
void KeysManager::countMultiTap(const TriggerKeyList& list) {
    int64_t n = 1;
    auto count = multiTap.get().find(list);
    auto time = multiTapTime.get().find(list);
    if (count != multiTap.get().end() && time != multiTapTime.get().end() &&
        timeUntil(time->second) >= -multiTapWindowSeconds) {
        platform::precondition(count->second < std::numeric_limits<int64_t>::max(),
                               "multi-tap count overflow");
        n = count->second + 1;
    }
    // The maps are copied, changed and assigned back, so the published values announce the change.
    auto counts = multiTap.get();
    counts[list] = n;
    multiTap = counts;
    multiTapPublisher.send({list, n});
    auto times = multiTapTime.get();
    times[list] = dateNow();
    multiTapTime = times;
}

void KeysManager::initFlagsMonitor() {
    const auto mask = platform::input::eventMask::flagsChanged;
    globalEventMonitor = GlobalEventMonitor::make(mask, [this](const auto& event) {
        handleFlags(tavrel::filterModifierFlags(event.modifierFlags));
    });
    globalEventMonitor->start();
    localEventMonitor = LocalEventMonitor::make(mask, [this](const auto& event) {
        handleFlags(tavrel::filterModifierFlags(event.modifierFlags));
        return std::optional(event);
    });
    localEventMonitor->start();
}

void KeysManager::setInitialized(bool value) {
    initialized_ = value;
    if (value) {
        initKeyModifiers();
    }
}

bool isPressed(TriggerKey key) {
    auto& m = KeysManager::shared();
    switch (key) {
    case TriggerKey::lshift:
        return m.lshift;
    case TriggerKey::lctrl:
        return m.lctrl;
    case TriggerKey::lalt:
        return m.lalt;
    case TriggerKey::lcmd:
        return m.lcmd;
    case TriggerKey::rcmd:
        return m.rcmd;
    case TriggerKey::ralt:
        return m.ralt;
    case TriggerKey::rctrl:
        return m.rctrl;
    case TriggerKey::rshift:
        return m.rshift;
    }
    // Any value outside the eight listed keys reads as not pressed.
    return false;
}

bool allPressed(const TriggerKeyList& list) {
    return std::all_of(list.begin(), list.end(), isPressed);
}

} // namespace kelvara
