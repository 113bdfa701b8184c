#pragma once

namespace platform::sim {

class Console;

// The simulated desktop's commands: plugging displays, the pointer, keys, other
// applications, settings written from outside, sleep, the log and pictures.
void addDesktopCommands(Console& console);

} // namespace platform::sim
