#pragma once

#include <chrono>

namespace kelvara {

// A moment of wall-clock time.
using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// Now, on the main executor's wall clock (virtual in tests).
Date dateNow();
// Seconds from the moment to now: positive for moments in the past.
double timeSince(Date moment);
// Seconds from now to the moment: positive for moments in the future.
double timeUntil(Date moment);

} // namespace kelvara
