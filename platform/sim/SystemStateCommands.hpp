#pragma once

namespace platform::sim {

class Console;

// Commands for the system states an application follows: reduced motion, low-power mode,
// and the user-notification centre (its delivered notifications and the user's permission).
void addSystemStateCommands(Console& console);

} // namespace platform::sim
