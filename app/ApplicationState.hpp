#pragma once

#include <nlohmann/json.hpp>

namespace noctavo {

struct NoctavoApp;

// What the application shows and holds, as one JSON object: whether the panel is shown and
// its frame (bottom-left global), whether the settings popover is open, each row of the
// panel (name, slider value, whether the slider is enabled, the exclude button, the reason
// text), the settings, the master brightness and the values of the kit's gallery while it is
// shown. Main thread only.
nlohmann::json applicationState(const NoctavoApp& app);

} // namespace noctavo
