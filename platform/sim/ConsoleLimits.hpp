#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::sim {

// How much one console line may hold, in bytes before its end. A longer line is refused whole,
// read past without being kept, so a runaway script costs time in proportion to its size and no
// memory. A terminal (Linux's, in its ordinary line mode) passes at most 4095 bytes of a line
// typed or pasted and drops the rest, so a line it cut looks like one typed to that length:
// with the limit a byte below, every line a terminal cut is over it and refused whole, as the
// same line piped in is.
inline constexpr size_t kMaxLineLength = 4094;
// A name the console passes on (a display's, an application's, a setting's key).
inline constexpr size_t kMaxNameLength = 128;
// The longest a line may take: a wait, a held key, the machine's sleep.
inline constexpr int64_t kLongestLineMs = 86'400'000;

} // namespace platform::sim
