#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform::defaults {

// What the store says of the values it cannot use, as errors of its subsystem.

void logStoreError(std::string text);

// How many of a run of like problems (the unreadable values of one file, the entries one key's
// value leaves out) are logged one by one. The rest are counted in one more line: a file of
// millions of bad values costs the log a few lines, not millions.
inline constexpr size_t maxLinesPerReport = 10;

// Logs `line(i)` for each of the first maxLinesPerReport of `count` problems, then `rest(n)`
// for the n left after them, if any.
void logBounded(size_t count, const std::function<std::string(size_t)>& line,
                const std::function<std::string(size_t)>& rest);

} // namespace platform::defaults
