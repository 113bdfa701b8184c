// The hotkey families of the keys manager: deriving their modifier lists, building and
// registering their hotkeys, their handlers, the special hotkey and the test combination.

#include "foundation/Preview.hpp"
#include "hotkeys/kelvara/KeyIdentifierName.hpp"
#include "hotkeys/kelvara/KeysManager.hpp"
#include "hotkeys/tavrel/HotKeyCenter.hpp"

#include <set>

namespace kelvara {

namespace {

using tavrel::HotKey;
using tavrel::HotKeyCenter;
using tavrel::HotKeyPtr;
namespace m = platform::input::modifier;

// The modifier a derived family adds, and the flag its base must lack for it to exist.
ModifierFlags excludedFlag(TriggerKey added) {
    // Only ralt maps to the option flag; every other added key maps to shift, so a base list that
    // already holds an Option key gets no ralt family, and one that holds a Shift key gets no
    // Shift family.
    return added == TriggerKey::ralt ? m::option : m::shift;
}

} // namespace

// reinitHotkeys does nothing until initialized_ is set, so before then only the stored list
// changes.
void KeysManager::setKeyModifiers(HotkeyFamily f, TriggerKeyList modifiers) {
    if (traits(f).added) {
        setDerivedModifiers(f, std::move(modifiers));
        return;
    }
    family(f).keyModifiers = std::move(modifiers);
    reinitHotkeys();
}

void KeysManager::setDerivedModifiers(HotkeyFamily f, TriggerKeyList modifiers) {
    auto& state = family(f);
    state.keyModifiers = std::move(modifiers);
    // An empty derived list, as initKeyModifiers produces when the family cannot exist, marks the
    // family disabled.
    state.disabledKeys = state.keyModifiers.get().empty();
}

void KeysManager::setHotkeys(HotkeyFamily f, std::vector<HotKeyPtr> hotkeys) {
    // The new hotkeys are only stored here; registering them is left to registerHotkeys, while
    // unregister is still called on each replaced one once initialized.
    auto previous = std::exchange(family(f).hotkeys, std::move(hotkeys));
    if (initialized_) {
        for (const auto& hotkey : previous) {
            HotKeyCenter::shared().unregister(hotkey);
        }
    }
}

void KeysManager::setSpecialKeyModifiers(TriggerKeyList modifiers) {
    specialKeyModifiers_ = std::move(modifiers);
    reinitHotkeys();
}

void KeysManager::setSpecialKey(std::optional<LayoutKey> key) {
    specialKey_ = key;
    reinitHotkeys();
}

void KeysManager::setSpecialHotkey(HotKeyPtr hotkey) {
    auto previous = std::exchange(specialHotkey_, std::move(hotkey));
    // A null previous hotkey has nothing to unregister.
    if (initialized_ && previous) {
        HotKeyCenter::shared().unregister(previous);
    }
}

void KeysManager::setTestHotkey(HotKeyPtr hotkey) {
    const HotKeyPtr previous = testHotkey_.get();
    testHotkey_ = hotkey;
    // The published value is assigned first; the center is touched only when the pointer actually
    // changes, so setting the same hotkey twice registers nothing again.
    if (previous == hotkey) {
        return;
    }
    if (previous) {
        HotKeyCenter::shared().unregister(previous);
    }
    if (hotkey) {
        HotKeyCenter::shared().register_(hotkey);
    }
}

const std::string& KeysManager::specialKeyIdentifier() {
    // Cached: with no special key the result is "SPECIAL_KEY-NO_KEY" and stays so until
    // reinitHotkeys overwrites the cache.
    if (!specialKeyIdentifier_) {
        const auto key = specialKey_.get();
        specialKeyIdentifier_ = "SPECIAL_KEY-" + (key ? layoutIdentifierName(*key) : "NO_KEY");
    }
    return *specialKeyIdentifier_;
}

std::optional<uint16_t> KeysManager::specialKeyCode() {
    // The outer optional records whether the code was computed, so an absent key is cached too, as
    // an inner nullopt.
    if (!specialKeyCode_) {
        const auto key = specialKey_.get();
        specialKeyCode_ =
            key ? std::optional(platform::keyboard::qwertyKeyCode(*key)) : std::nullopt;
    }
    return *specialKeyCode_;
}

// Only derived families are rebuilt, each from its base's list. Example: base {rcmd} with added
// ralt gives {rcmd, ralt}; base {ralt} already carries the option flag, so the result is empty and
// the family is disabled.
void KeysManager::initKeyModifiers() {
    for (auto f : allHotkeyFamilies) {
        const auto& t = traits(f);
        if (!t.added) {
            continue;
        }
        const TriggerKeyList& base = family(t.base).keyModifiers.get();
        TriggerKeyList derived;
        if (!base.empty() && (combinedModifierFlags(base) & excludedFlag(*t.added)) == 0) {
            derived = base;
            derived.push_back(*t.added);
        }
        setDerivedModifiers(f, derived);
    }
}

void KeysManager::initHotkeys() {
    // Derived lists must exist before initFamilyHotkeys reads them and calls canExist.
    initKeyModifiers();
    initSpecialHotkey();
    for (auto f : allHotkeyFamilies) {
        initFamilyHotkeys(f);
    }
}

void KeysManager::initSpecialHotkey() {
    const auto key = specialKey_.get();
    const auto& modifiers = specialKeyModifiers_.get();
    std::optional<tavrel::KeyCombo> combo;
    // A key, a non-empty modifier list and a combo that KeyCombo::make accepts are all needed;
    // otherwise the special hotkey is cleared, which unregisters the old one when initialized.
    if (key && !modifiers.empty()) {
        combo = tavrel::KeyCombo::make(*key, combinedModifierFlags(modifiers));
    }
    if (!combo) {
        setSpecialHotkey(nullptr);
        return;
    }
    setSpecialHotkey(HotKey::make(specialKeyIdentifier(), *combo, HotKey::ActionQueue::main, false,
                                  [this](HotKey& hotkey) { handleSpecialHotkey(hotkey); }));
}

// Requires a non-empty base list; a derived family also needs its base to lack the excluded flag,
// the same test initKeyModifiers applies.
bool KeysManager::canExist(HotkeyFamily f) const {
    const auto& t = traits(f);
    const TriggerKeyList& base = family(t.base).keyModifiers.get();
    if (base.empty()) {
        return false;
    }
    return !t.added || (combinedModifierFlags(base) & excludedFlag(*t.added)) == 0;
}

void KeysManager::initFamilyHotkeys(HotkeyFamily f) {
    const auto& state = family(f);
    // An empty replacement still goes through setHotkeys so the old hotkeys are unregistered.
    if (state.keys.empty() || !canExist(f)) {
        setHotkeys(f, {});
        return;
    }
    setHotkeys(f, hotkeys(state.keys, combinedModifierFlags(state.keyModifiers.get()),
                          traits(f).identifierPrefix, false, std::nullopt,
                          [this, f](HotKey& hotkey) { handleFamilyHotkey(f, hotkey); }));
}

// Keys pass through a std::set, so duplicates collapse and order follows LayoutKey's ordering.
// Example: keys {a, a, b} with leftOut {b} give one hotkey, prefix + identifierName(a). Keys whose
// combo cannot be made are skipped, and zero flags give no hotkeys at all.
std::vector<HotKeyPtr> KeysManager::hotkeys(const KeyList& keys, ModifierFlags flags,
                                            const std::string& prefix, bool keyHold,
                                            const std::optional<KeyList>& leftOut,
                                            HotKey::Handler handler) const {
    std::vector<HotKeyPtr> result;
    if (flags == 0) {
        return result;
    }
    std::set<LayoutKey> distinct(keys.begin(), keys.end());
    if (leftOut) {
        for (auto key : *leftOut) {
            distinct.erase(key);
        }
    }
    for (auto key : distinct) {
        if (auto combo = tavrel::KeyCombo::make(key, flags)) {
            result.push_back(HotKey::make(prefix + identifierName(key), *combo,
                                          HotKey::ActionQueue::main, keyHold, handler));
        }
    }
    return result;
}

void KeysManager::registerHotkeys(HotkeyFamily f) {
    auto& state = family(f);
    // The family callback runs on every call, even when nothing ends up registered.
    if (state.onRegisterHotkeys) {
        state.onRegisterHotkeys();
    }
    // hotkeysRegistered keeps a second call from registering the same hotkeys twice; preview mode
    // registers nothing.
    if (state.hotkeys.empty() || state.hotkeysRegistered.get() || isPreview()) {
        return;
    }
    for (const auto& hotkey : state.hotkeys) {
        HotKeyCenter::shared().register_(hotkey);
    }
    state.hotkeysRegistered = true;
}

void KeysManager::unregisterHotkeys(HotkeyFamily f) {
    auto& state = family(f);
    if (state.onUnregisterHotkeys) {
        state.onUnregisterHotkeys();
    }
    // Mirrors registerHotkeys: only a registered, non-empty list is unregistered, and the flag is
    // cleared so a later register runs again.
    if (state.hotkeys.empty() || !state.hotkeysRegistered.get()) {
        return;
    }
    for (const auto& hotkey : state.hotkeys) {
        HotKeyCenter::shared().unregister(hotkey);
    }
    state.hotkeysRegistered = false;
}

// Same guards as registerHotkeys, tracked by specialHotkeyRegistered.
void KeysManager::registerSpecialHotkey() {
    if (onRegisterSpecialHotkey) {
        onRegisterSpecialHotkey();
    }
    if (!specialHotkey_ || specialHotkeyRegistered.get() || isPreview()) {
        return;
    }
    HotKeyCenter::shared().register_(specialHotkey_);
    specialHotkeyRegistered = true;
}

void KeysManager::unregisterSpecialHotkey() {
    if (onUnregisterSpecialHotkey) {
        onUnregisterSpecialHotkey();
    }
    if (!specialHotkey_ || !specialHotkeyRegistered.get()) {
        return;
    }
    HotKeyCenter::shared().unregister(specialHotkey_);
    specialHotkeyRegistered = false;
}

void KeysManager::reinitHotkeys() {
    if (!initialized_) {
        return;
    }
    // Everything is unregistered while the family lists still hold the registered hotkeys;
    // initHotkeys then replaces those lists.
    for (auto f : allHotkeyFamilies) {
        unregisterHotkeys(f);
    }
    unregisterSpecialHotkey();
    initKeyModifiers();
    const auto key = specialKey_.get();
    // The identifier is rewritten here because specialKeyIdentifier() would otherwise keep
    // returning the one cached for the previous key.
    specialKeyIdentifier_ = "SPECIAL_KEY-" + (key ? layoutIdentifierName(*key) : "NO_KEY");
    initHotkeys();
}

bool KeysManager::testKeyComboPressed(HotKey& hotkey) {
    // No armed combination, or a different combo, means the press is not the test one.
    if (!testKeyCombo.get() || !(hotkey.keyCombo() == *testKeyCombo.get())) {
        return false;
    }
    testKeyPressed = true;
    if (auto handler = testKeyHandler.get()) {
        handler();
    }
    // The handler runs at most once per arming; later matching presses only set testKeyPressed
    // again, since testKeyCombo stays set.
    testKeyHandler = nullptr;
    return !testKeyForward.get();
}

// A hotkey that fires while one of its side-specific modifiers is up is not ours: its next
// press goes on to other applications.
bool KeysManager::acceptsPress(const TriggerKeyList& modifiers, HotKey& hotkey) {
    if (!allPressed(modifiers)) {
        hotkey.forwardNextEvent = true;
        return false;
    }
    // The test combination is checked only after every modifier of the list is held.
    return !testKeyComboPressed(hotkey);
}

void KeysManager::handleSpecialHotkey(HotKey& hotkey) {
    if (acceptsPress(specialKeyModifiers_.get(), hotkey) && onSpecialHotkey) {
        onSpecialHotkey();
    }
}

void KeysManager::handleFamilyHotkey(HotkeyFamily f, HotKey& hotkey) {
    auto& state = family(f);
    if (acceptsPress(state.keyModifiers.get(), hotkey) && state.onHotkey) {
        // Family handlers receive the layout key of the combo that fired.
        state.onHotkey(hotkey.keyCombo().key());
    }
}

} // namespace kelvara
