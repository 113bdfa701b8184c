#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"
#include "ui-kit/KeyEventHandling.hpp"
#include "ui-kit/Palette.hpp"

#include <optional>
#include <set>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::Color;
using platform::ui::View;

// A small button that shows one key and records another: a click starts recording, the next
// accepted key press becomes the key and ends it. A recorder announces its recording through
// the `recording` flag of the tree's EnvState, so a click on a second recorder first ends the
// recording of the active one. Needs an EnvState in its environment.
// While it records, its window's key-downs go to `capture()` (KeyEventHandling); another view
// that takes the keys (a text field) ends the recording. The label is in the surrounding
// font made monospaced, or in 13-point bold monospaced where no view above sets a font.
struct DynamicKey {
    Binding<LayoutKey> key;
    Binding<bool> recording = Binding<bool>::constant(false);
    Color recordingColor = palette::red();
    Color darkHoverColor = palette::red();
    Color lightHoverColor = palette::lightGold();
    std::optional<std::set<LayoutKey>> allowedKeys = std::nullopt;
    std::optional<double> width = std::nullopt;

    View body(platform::ui::Context& context) const;
    KeyEventHandling capture() const { return {recording, key, allowedKeys}; }
};

} // namespace kelvara
