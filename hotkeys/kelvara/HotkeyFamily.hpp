#pragma once

#include "hotkeys/kelvara/KeyGroups.hpp"
#include "hotkeys/kelvara/TriggerKey.hpp"
#include "hotkeys/tavrel/HotKey.hpp"
#include "platform/reactive/Published.hpp"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kelvara {

// The hotkey families of the keys manager, in their fixed order. The six derived families add
// right Option, right Shift or left Shift to the primary or secondary modifiers.
enum class HotkeyFamily : uint8_t {
    primary,
    secondary,
    alt,
    rightShift,
    leftShift,
    secondaryAlt,
    secondaryRightShift,
    secondaryLeftShift,
};

inline constexpr std::array<HotkeyFamily, 8> allHotkeyFamilies{HotkeyFamily::primary,
                                                               HotkeyFamily::secondary,
                                                               HotkeyFamily::alt,
                                                               HotkeyFamily::rightShift,
                                                               HotkeyFamily::leftShift,
                                                               HotkeyFamily::secondaryAlt,
                                                               HotkeyFamily::secondaryRightShift,
                                                               HotkeyFamily::secondaryLeftShift};

// What the family is made of: its base (primary or secondary), the trigger key it adds to the
// base modifiers (none for the two base families) and the prefix of its hotkey identifiers.
struct HotkeyFamilyTraits {
    HotkeyFamily base;
    std::optional<TriggerKey> added;
    const char* identifierPrefix;
};
const HotkeyFamilyTraits& traits(HotkeyFamily family);

// The state of one family. Its modifier list and hotkey list are changed through the keys
// manager, whose assignments have effects.
struct HotkeyFamilyState {
    using Callback = std::function<void()>;
    using KeyCallback = std::function<void(LayoutKey)>;

    explicit HotkeyFamilyState(const platform::reactive::ObservableObject* owner)
        : hotkeysRegistered(false, owner), keyModifiers({}, owner), disabledKeys(false, owner) {}

    // True while the family's hotkeys are registered with the system.
    platform::reactive::Published<bool> hotkeysRegistered;
    KeyCallback onHotkey;
    Callback onRegisterHotkeys;
    Callback onUnregisterHotkeys;
    KeyList keys;
    platform::reactive::Published<TriggerKeyList> keyModifiers;
    // Derived families: whether the derived modifier list is empty.
    platform::reactive::Published<bool> disabledKeys;
    std::vector<tavrel::HotKeyPtr> hotkeys;
};

} // namespace kelvara
