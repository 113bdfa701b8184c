#pragma once

namespace platform::sim {

class Console;

// Commands that change what the screens show, so a person can watch the dimmer react: other
// applications' windows (a colour or a PNG) opened, moved and closed, and the wallpaper.
void addScreenContentCommands(Console& console);

} // namespace platform::sim
