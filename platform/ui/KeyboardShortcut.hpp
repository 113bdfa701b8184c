#pragma once

#include "platform/input/InputEvent.hpp"
#include "platform/input/ModifierFlags.hpp"

#include <cstdint>

namespace platform::ui {

// A key with its modifiers that presses a button from the keyboard. Only the
// device-independent modifier bits take part, and they must match exactly.
struct KeyboardShortcut {
    uint16_t keyCode = 0;
    input::ModifierFlags modifiers = 0;

    static constexpr uint16_t returnKeyCode = 36;
    static constexpr uint16_t spaceKeyCode = 49;
    static KeyboardShortcut commandReturn() { return {returnKeyCode, input::modifier::command}; }
    static KeyboardShortcut commandSpace() { return {spaceKeyCode, input::modifier::command}; }

    bool matches(const input::InputEvent& event) const;
    bool operator==(const KeyboardShortcut&) const = default;
};

} // namespace platform::ui
