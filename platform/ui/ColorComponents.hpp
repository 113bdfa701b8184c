#pragma once

#include "platform/appkit/Color.hpp"
#include "platform/ui/DrawingValues.hpp"

#include <optional>
#include <string_view>

namespace platform::ui {

// The window layer's reading of a view colour: its red, green, blue and alpha in device RGB
// as drawn in the appearance. None when the colour has no such components (a component that
// is not a finite number).
std::optional<appkit::Color> deviceComponents(const Color& color, std::string_view appearanceName);

// The same in the appearance the application draws in now.
std::optional<appkit::Color> deviceComponents(const Color& color);

} // namespace platform::ui
