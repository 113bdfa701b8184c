#pragma once

#include "platform/ui/Shape.hpp"
#include "platform/ui/View.hpp"

#include <vector>

namespace kelvara {

// Strips of a given width along chosen edges of a rectangle, each moved half a point
// outward; an edge listed twice gets two strips. Leading is the left edge (left-to-right
// layout only).
struct EdgeBorder {
    enum class Edge { top, leading, bottom, trailing };

    double width;
    std::vector<Edge> edges;

    platform::ui::Path path(const platform::Rect& rect) const;
    platform::ui::Shape shape() const;
};

// The view with strips of the colour laid over the chosen edges.
platform::ui::View edgeBorder(const platform::ui::View& view, double width,
                              std::vector<EdgeBorder::Edge> edges,
                              const platform::ui::Color& color);

} // namespace kelvara
