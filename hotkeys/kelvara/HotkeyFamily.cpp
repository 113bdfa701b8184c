/*
 * Gives each hotkey family its fixed traits by indexing a table laid out in the enum's order.
 */
#include "hotkeys/kelvara/HotkeyFamily.hpp"

namespace kelvara {

const HotkeyFamilyTraits& traits(HotkeyFamily family) {
    using F = HotkeyFamily;
    // Row order must match the enum: for example secondaryAlt, value 5, reads base secondary,
    // added ralt, prefix "secondary-alt-".
    static const std::array<HotkeyFamilyTraits, 8> table{{
        {F::primary, std::nullopt, ""},
        {F::secondary, std::nullopt, "secondary-"},
        {F::primary, TriggerKey::ralt, "alt-"},
        {F::primary, TriggerKey::rshift, "rshift-"},
        {F::primary, TriggerKey::lshift, "lshift-"},
        {F::secondary, TriggerKey::ralt, "secondary-alt-"},
        {F::secondary, TriggerKey::rshift, "secondary-rshift-"},
        {F::secondary, TriggerKey::lshift, "secondary-lshift-"},
    }};
    return table[static_cast<size_t>(family)];
}

} // namespace kelvara
