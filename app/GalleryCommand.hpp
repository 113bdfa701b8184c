#pragma once

#include "platform/sim/Console.hpp"

namespace noctavo {

// `gallery FILE.png`: renders every control of the interface kit, light beside dark.
void addGalleryCommand(platform::sim::Console& console);

} // namespace noctavo
