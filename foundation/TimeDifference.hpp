#pragma once

#include <chrono>

namespace kelvara {

// A moment of wall-clock time.
using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// Now, on the main executor's wall clock: the real one, or the virtual one that tests and the
// program on the simulated desktop run it on (there the console's script moves it). These
// helpers measure against the moments the executor's events come at, which follow the same
// clock; they are no real-world patience.
Date dateNow();
// Seconds from the moment to now: positive for moments in the past.
double timeSince(Date moment);
// Seconds from now to the moment: positive for moments in the future.
double timeUntil(Date moment);

} // namespace kelvara
