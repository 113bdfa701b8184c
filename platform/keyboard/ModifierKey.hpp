#pragma once

#include "platform/input/ModifierFlags.hpp"

#include <cstdint>

namespace platform::keyboard {

// The modifier keys of the keyboard, each on its own side.
enum class ModifierKey : uint8_t {
    leftShift,
    rightShift,
    leftControl,
    rightControl,
    leftOption,
    rightOption,
    leftCommand,
    rightCommand,
    function,
    capsLock,
};

// The key's virtual key code.
uint16_t keyCode(ModifierKey key);
// The flags the key sets while held: its modifier bit and its device bit.
input::ModifierFlags flagsWhileHeld(ModifierKey key);

} // namespace platform::keyboard
