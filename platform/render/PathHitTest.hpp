#pragma once

#include "platform/ui/Path.hpp"

namespace platform::render {

// Whether a point lies inside a filled path, or inside the area a stroke of it covers.
bool pathContains(const ui::Path& path, ui::Point point, bool evenOdd = false);
bool strokeContains(const ui::Path& path, const ui::StrokeStyle& style, ui::Point point);

} // namespace platform::render
