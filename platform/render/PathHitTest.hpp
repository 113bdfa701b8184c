#pragma once

#include "platform/graphics/Path.hpp"

namespace platform::render {

// Whether a point lies inside a filled path, or inside the area a stroke of it covers.
bool pathContains(const graphics::Path& path, graphics::Point point, bool evenOdd = false);
bool strokeContains(const graphics::Path& path, const graphics::StrokeStyle& style,
                    graphics::Point point);

} // namespace platform::render
