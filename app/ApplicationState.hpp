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

// A level held as a float, written as the float's shortest decimal (0.47, not the
// 0.4700000286102295 its widening to double would print); it reads back as the same float.
nlohmann::json levelValue(float value);

} // namespace noctavo
