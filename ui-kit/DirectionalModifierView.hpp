#pragma once

#include "hotkeys/kelvara/TriggerKey.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

namespace kelvara {

using platform::ui::Binding;
using platform::ui::View;

// The side-specific modifiers of a hotkey on a row of toggle buttons laid out like the bottom
// row of a keyboard: the four left modifiers, a space bar that only marks the middle, and the
// four right ones mirrored. Choosing follows `toggling`: never a key with its mirror, never
// Shift alone. Each button's id is the key's `name`; the space bar's is "space".
struct DirectionalModifierView {
    Binding<TriggerKeyList> triggerKeys;
    Binding<bool> disabled = Binding<bool>::constant(false);
    double spacing = 3;
    bool noFG = false;
    double disabledOpacity = 0.6;

    View body(platform::ui::Context& context) const;
};

} // namespace kelvara
