/*
 * Builds the side-specific modifier row as toggle buttons laid out like the bottom keyboard row.
 * Each key button reads whether it is on from the bound trigger key list and changes that list
 * only through `toggling`, whether the change comes from a click or from the ToggleButton's own
 * binding. The space bar in the middle is a disabled placeholder that is never on. The row follows
 * the `disabled` binding and is dimmed only when a view above disables it.
 */
#include "ui-kit/DirectionalModifierView.hpp"

#include "platform/ui/Controls.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui-kit/ToggleButton.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace kelvara {

namespace ui = platform::ui;

namespace {

// The modifier keys left and right of the space bar, in keyboard order.
constexpr std::pair<const char*, TriggerKey> kLeftKeys[] = {{"⇧", TriggerKey::lshift},
                                                            {"⌃", TriggerKey::lctrl},
                                                            {"⌥", TriggerKey::lalt},
                                                            {"⌘", TriggerKey::lcmd}};
// Listed from the space bar outward, so the right half mirrors the left.
constexpr std::pair<const char*, TriggerKey> kRightKeys[] = {{"⌘", TriggerKey::rcmd},
                                                             {"⌥", TriggerKey::ralt},
                                                             {"⌃", TriggerKey::rctrl},
                                                             {"⇧", TriggerKey::rshift}};

// The one look shared by every key and the space bar; `noFG` is handed straight to ToggleButton.
ToggleButton::Options keyStyle(bool noFG) {
    return {.color = Color::primary(),
            .textColor = Color::primary(),
            .scale = 1,
            .horizontalPadding = 8,
            .verticalPadding = 4,
            .noFG = noFG};
}

} // namespace

View DirectionalModifierView::body(ui::Context& context) const {
    const bool outerEnabled = context.isEnabled();
    const double gap = context.state(spacing);
    const bool plainLabels = context.state(noFG);
    const double dimmed = context.state(disabledOpacity);
    // A copy of the binding, so the closures below capture it by value and stay usable after body
    // returns.
    const Binding<TriggerKeyList> keys = triggerKeys;

    const auto keyButton = [&](const std::pair<const char*, TriggerKey>& entry) {
        const TriggerKey key = entry.second;
        // The getter tests whether the key is in the list; the setter passes the wanted state
        // explicitly, so writes from the style obey the same rules as clicks.
        const Binding<bool> isOn(
            [keys, key] {
                const auto list = keys.get();
                return std::find(list.begin(), list.end(), key) != list.end();
            },
            [keys, key](const bool& on) { keys.set(toggling(keys.get(), key, on)); });
        // A click toggles without a wanted state, letting `toggling` decide from the current list.
        return ui::Button(ui::Text(entry.first),
                          [keys, key] { keys.set(toggling(keys.get(), key)); })
            .buttonStyle(std::make_shared<ToggleButton>(isOn, keyStyle(plainLabels)))
            .id(name(key));
    };
    std::vector<View> row;
    for (const auto& entry : kLeftKeys) {
        row.push_back(keyButton(entry));
    }
    // The placeholder has an empty action, a constant false state and is disabled, so it can never
    // change the list.
    row.push_back(ui::Button(ui::Text("    ⎵    "), [] {})
                      .buttonStyle(std::make_shared<ToggleButton>(Binding<bool>::constant(false),
                                                                  keyStyle(plainLabels)))
                      .opacity(0.9)
                      .disabled(true)
                      .id("space"));
    for (const auto& entry : kRightKeys) {
        row.push_back(keyButton(entry));
    }
    // The row is dimmed from `outerEnabled`, read from the context above it, so the row's own
    // `disabled` flag turns the keys off without dimming them.
    return ui::HStack({.spacing = gap}, std::move(row))
        .disabled(disabled.get())
        .opacity(outerEnabled ? 1 : dimmed);
}

} // namespace kelvara
