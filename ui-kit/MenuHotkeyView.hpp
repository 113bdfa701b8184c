#pragma once

#include "hotkeys/kelvara/TriggerKey.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <string>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::View;

// Shows the hotkey that opens the menu it sits in: the modifiers' plain symbols and the key
// in capitals on two key caps, "Show this menu" below. Edits nothing.
struct MenuHotkeyView {
    Binding<TriggerKeyList> modifiers;
    Binding<std::string> key;

    // The caps' texts.
    std::string modifiersCapText() const;
    std::string keyCapText() const;

    View body(platform::ui::Context& context) const;

    static constexpr double kCapMinWidth = 16;
};

} // namespace kelvara
