#pragma once

#include <cstdint>

namespace platform::input {

// The modifier flags that input events carry: device-independent bits in the upper half,
// side-specific device bits in the lower half.
using ModifierFlags = uint64_t;

namespace modifier {
inline constexpr ModifierFlags capsLock = 0x10000;
inline constexpr ModifierFlags shift = 0x20000;
inline constexpr ModifierFlags control = 0x40000;
inline constexpr ModifierFlags option = 0x80000;
inline constexpr ModifierFlags command = 0x100000;
inline constexpr ModifierFlags numericPad = 0x200000;
inline constexpr ModifierFlags help = 0x400000;
inline constexpr ModifierFlags function = 0x800000;
inline constexpr ModifierFlags deviceIndependentMask = 0xffff0000;

inline constexpr ModifierFlags leftControlDevice = 0x1;
inline constexpr ModifierFlags leftShiftDevice = 0x2;
inline constexpr ModifierFlags rightShiftDevice = 0x4;
inline constexpr ModifierFlags leftCommandDevice = 0x8;
inline constexpr ModifierFlags rightCommandDevice = 0x10;
inline constexpr ModifierFlags leftOptionDevice = 0x20;
inline constexpr ModifierFlags rightOptionDevice = 0x40;
inline constexpr ModifierFlags rightControlDevice = 0x2000;
} // namespace modifier

} // namespace platform::input
