#pragma once

#include "platform/input/ModifierFlags.hpp"
#include "platform/keyboard/HotKeyModifiers.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tavrel {

// Event modifier flags, as input events carry them.
using ModifierFlags = platform::input::ModifierFlags;
// Modifier bits of a system hot-key registration; held wider than the 32 bits the system
// takes, so that stored values that do not fit can be told apart.
using HotKeyModifiers = int64_t;

namespace flags {
namespace device = platform::input::modifier;
inline constexpr ModifierFlags leftCommand = device::leftCommandDevice;
inline constexpr ModifierFlags rightCommand = device::rightCommandDevice;
inline constexpr ModifierFlags leftOption = device::leftOptionDevice;
inline constexpr ModifierFlags rightOption = device::rightOptionDevice;
inline constexpr ModifierFlags leftShift = device::leftShiftDevice;
inline constexpr ModifierFlags rightShift = device::rightShiftDevice;
inline constexpr ModifierFlags leftControl = device::leftControlDevice;
inline constexpr ModifierFlags rightControl = device::rightControlDevice;
inline constexpr ModifierFlags fnDevice = 0x80;
inline constexpr ModifierFlags commandOptionControlShift = 0x1e0000;
inline constexpr ModifierFlags optionControlShift = 0xe0000;
// Function, Command, Option, Control, Shift, right Control and the device bits 0x1 to 0x40.
inline constexpr ModifierFlags supportedModifiers = 0x9e207f;
} // namespace flags

namespace hotKeyBits = platform::keyboard::hotKeyModifier;

ModifierFlags filterModifierFlags(ModifierFlags f);
bool hasSupportedModifier(ModifierFlags f);
// Exactly one of Command, Option, Control and Shift (function and device bits do not count).
bool hasExactlyOneModifier(ModifierFlags f);
ModifierFlags shiftOnly(ModifierFlags f);
ModifierFlags deviceIndependentOnly(ModifierFlags f);
// "⌃", "⌥", "⇧", "⌘" for the modifiers set, in that order.
std::vector<std::string> modifierSymbolList(ModifierFlags f);

HotKeyModifiers cocoaToCarbonModifiers(bool keepFunction, ModifierFlags f);
ModifierFlags carbonToCocoaModifiers(HotKeyModifiers bits);

size_t countOfTrue(std::initializer_list<bool> values);

} // namespace tavrel
