#pragma once

#include "platform/graphics/BlendMode.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Path.hpp"

#include <cairo.h>

namespace platform::render {

// The canvas's drawing values as cairo takes them.
cairo_operator_t cairoOperator(graphics::BlendMode mode);
void applyStroke(cairo_t* cr, const graphics::StrokeStyle& style);
void setSource(cairo_t* cr, const graphics::RGBA& color);
// Makes the path cairo's current path.
void setPathOn(cairo_t* cr, const graphics::Path& path);

} // namespace platform::render
