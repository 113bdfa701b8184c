#pragma once

#include "platform/sim/Console.hpp"

#include <nlohmann/json.hpp>

namespace noctavo {

// `gallery show` and `gallery hide`: the interface kit's gallery in a window of the desktop,
// its controls named "gallery-…" for `click`, `drag`, `hover`, `scroll` and `type`.
// `gallery FILE.png`: renders every control of the kit, light beside dark.
void addGalleryCommand(platform::sim::Console& console);

// What the shown gallery's controls are set to, as one JSON object; null while it is hidden.
// Main thread only.
nlohmann::json galleryState();

} // namespace noctavo
