#pragma once

#include "platform/render/Canvas.hpp"

namespace platform::render {

// Draws the menu bar across the top of the primary screen and the images of the visible
// status items in it, in the colours of the system appearance. The canvas is in global
// top-left coordinates; `primaryHeight` is the primary screen's height.
void drawMenuBar(Canvas& canvas, double primaryHeight);

} // namespace platform::render
