#pragma once

#include "platform/reactive/ObservableObject.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/ui/DrawingValues.hpp"

#include <optional>
#include <string>

namespace noctavo {

// What one display's on-screen display shows; views observing it redraw on every change.
class OSDState : public platform::reactive::ObservableObject {
public:
    platform::reactive::Published<std::string> image{"sun.max", this};
    platform::reactive::Published<float> value{1.0f, this};
    platform::reactive::Published<std::string> text{"", this};
    platform::reactive::Published<std::optional<platform::ui::Color>> color{std::nullopt, this};
    platform::reactive::Published<double> glowRadius{5.0, this};
};

// The side of the on-screen display, in points.
inline constexpr double osdSize = 200.0;

} // namespace noctavo
