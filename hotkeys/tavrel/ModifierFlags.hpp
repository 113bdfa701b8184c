#pragma once

#include "platform/input/ModifierFlags.hpp"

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

namespace hotKeyBits {
inline constexpr HotKeyModifiers command = 0x100;
inline constexpr HotKeyModifiers shift = 0x200;
inline constexpr HotKeyModifiers option = 0x800;
inline constexpr HotKeyModifiers control = 0x1000;
inline constexpr HotKeyModifiers rightShift = 0x2000;
inline constexpr HotKeyModifiers rightOption = 0x4000;
inline constexpr HotKeyModifiers rightControl = 0x8000;
inline constexpr HotKeyModifiers rightCommand = 0x10000;
inline constexpr HotKeyModifiers function = 0x800000;
} // namespace hotKeyBits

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
