/*
 * Builds a path of filled strips, one for each listed edge, and wraps it as a shape that is laid
 * over a view in a given colour. The shape's kind string encodes the width and edges so that equal
 * borders get the same kind.
 */
#include "ui-kit/EdgeBorder.hpp"

#include <string>

namespace kelvara {

namespace ui = platform::ui;
using platform::Rect;

// Each strip is shifted half a point outward. For a 100×50 rect at the origin with width 2: top
// covers y −0.5 to 1.5, bottom starts at 50 − 2 + 0.5 = 48.5 and reaches 50.5.
ui::Path EdgeBorder::path(const Rect& r) const {
    ui::Path path;
    for (const Edge edge : edges) {
        switch (edge) {
        case Edge::top:
            path.addRect({{r.minX() - 0.5, r.minY() - 0.5}, {r.width(), width}});
            break;
        case Edge::leading:
            path.addRect({{r.minX() - 0.5, r.minY() - 0.5}, {width, r.height()}});
            break;
        case Edge::bottom:
            path.addRect({{r.minX() - 0.5, r.maxY() - width + 0.5}, {r.width(), width}});
            break;
        case Edge::trailing:
            path.addRect({{r.maxX() - width + 0.5, r.minY() - 0.5}, {width, r.height()}});
            break;
        }
    }
    return path;
}

ui::Shape EdgeBorder::shape() const {
    // For width 2 with edges top and bottom this gives "EdgeBorder:2.000000,0,2", since
    // std::to_string prints doubles with six decimals.
    std::string kind = "EdgeBorder:" + std::to_string(width);
    for (const Edge edge : edges) {
        kind += ',' + std::to_string(static_cast<int>(edge));
    }
    // The copy lets the shape's closure keep the width and edges after this object is gone.
    const EdgeBorder self = *this;
    return ui::Shape(kind, [self](const Rect& rect) { return self.path(rect); });
}

ui::View edgeBorder(const ui::View& view, double width, std::vector<EdgeBorder::Edge> edges,
                    const ui::Color& color) {
    return view.overlay(EdgeBorder{width, std::move(edges)}.shape().foregroundColor(color));
}

} // namespace kelvara
