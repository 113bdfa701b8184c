#pragma once

#include "platform/appkit/Event.hpp"
#include "platform/keyboard/LayoutKey.hpp"
#include "platform/ui/Binding.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace kelvara {

using platform::keyboard::LayoutKey;

// The key capture of a recorder. A key-down identifies its key through the current layout
// when pressed with a modifier (or for a function key), else by its ANSI key code. Escape
// ends the recording without recording (and runs `onCancel`); an accepted key ends it and
// becomes the key. Without `allowedKeys` only keys that type a digit or a letter (with Shift
// as pressed, in either case) are accepted. Every
// key-down is consumed, accepted or not.
struct KeyEventHandling {
    platform::ui::Binding<bool> recording;
    platform::ui::Binding<LayoutKey> key;
    std::optional<std::set<LayoutKey>> allowedKeys = std::nullopt;
    std::function<void()> onCancel = nullptr;

    static constexpr uint16_t kEscapeKeyCode = 53;

    // Returns whether the event was consumed: always true.
    bool keyDown(const platform::appkit::Event& event) const;
};

// The text naming the key of a virtual key code: the character the current layout gives it
// without modifiers, else the cap label of the layout key with that ANSI code, else empty.
std::string keyLabel(uint16_t keyCode);

// The recorder's label for a key: "⏎" for Return, "⎵" for the space bar, else the key's
// character in the current layout (or its name) in capitals.
std::string keyCapLabel(LayoutKey key);

} // namespace kelvara
