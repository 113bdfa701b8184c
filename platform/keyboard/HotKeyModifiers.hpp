#pragma once

#include <cstdint>

namespace platform::keyboard {

// The modifier bits of a system hot-key registration, the one table of them.
namespace hotKeyModifier {
inline constexpr uint32_t command = 0x100;
inline constexpr uint32_t shift = 0x200;
inline constexpr uint32_t option = 0x800;
inline constexpr uint32_t control = 0x1000;
inline constexpr uint32_t rightShift = 0x2000;
inline constexpr uint32_t rightOption = 0x4000;
inline constexpr uint32_t rightControl = 0x8000;
inline constexpr uint32_t rightCommand = 0x10000;
inline constexpr uint32_t function = 0x800000;
// The four the system tells combinations apart by: sides and the function bit do not count.
inline constexpr uint32_t distinguishing = command | shift | option | control;
} // namespace hotKeyModifier

} // namespace platform::keyboard
