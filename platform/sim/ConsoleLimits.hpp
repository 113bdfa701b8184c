#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::sim {

// How much one console line may hold. A longer line is refused whole, read past without
// being kept, so a runaway script costs time in proportion to its size and no memory.
inline constexpr size_t kMaxLineLength = 4096;
// A name the console passes on (a display's, an application's, a setting's key).
inline constexpr size_t kMaxNameLength = 128;
// The longest a line may take: a wait, a held key, the machine's sleep.
inline constexpr int64_t kLongestLineMs = 86'400'000;

} // namespace platform::sim
