#pragma once

#include <cstddef>

namespace platform::sim {

// How much one console line may hold. A longer line is refused whole, read past without
// being kept, so a runaway script costs time in proportion to its size and no memory.
inline constexpr size_t kMaxLineLength = 4096;
// A name the console passes on (a display's, an application's, a setting's key).
inline constexpr size_t kMaxNameLength = 128;

} // namespace platform::sim
