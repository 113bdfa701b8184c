#pragma once

#include "platform/ui/DrawingValues.hpp"

namespace kelvara {

using platform::ui::Color;

// `Color.isLight`: the colour's weighted luminance (299 red, 587 green, 114 blue per
// thousand, device components in the appearance the application draws in now) is at least
// 0.4. A colour without device components, or whose luminance is not a number, is dark.
bool isLight(const Color& color);

// `Color.textColor`: black text on a light colour, white text on a dark one.
Color textColor(const Color& color);

} // namespace kelvara
