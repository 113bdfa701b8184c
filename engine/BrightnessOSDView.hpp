#pragma once

#include "engine/OSDState.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <memory>

namespace noctavo {

// The on-screen display of a display's brightness: a 200-point square with the symbol, the
// word for the way of dimming and a bar of sixteen segments for the level. Redraws whenever
// what it shows of the state changes; a new level redraws the bar alone.
struct BrightnessOSDView {
    std::shared_ptr<OSDState> osd;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace noctavo
