#pragma once

#include "platform/displays/Geometry.hpp"
#include "platform/sim/Console.hpp"

#include <optional>
#include <string>

namespace noctavo {

struct NoctavoApp;

// The console commands of the application: clicks, drags and scrolls on named controls or
// at points, key combinations, activation, the appearance, and `state`.
void addApplicationCommands(platform::sim::Console& console, NoctavoApp& app);

// Where a target of those commands lies on the desktop (bottom-left global): "statusitem",
// a control's id in one of the application's windows (its centre), or "X,Y". None when
// there is no such target on screen.
std::optional<platform::Rect> targetFrame(const NoctavoApp& app, const std::string& target);

} // namespace noctavo
