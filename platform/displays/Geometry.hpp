#pragma once

#include "platform/graphics/Geometry.hpp"

namespace platform {

// Whether a point lies in a rectangle, with one rule for the edges so that a point on an edge
// two screens share belongs to exactly one of them.
//
// Bottom-left space (not flipped, y grows upwards): x in [minX, maxX), y in (minY, maxY].
// Top-left space (flipped, y grows downwards):     x in [minX, maxX), y in [minY, maxY).
//
// The two are the same rule seen from either side of the flip: the point on a vertical shared
// edge belongs to the right-hand screen, the point on a horizontal shared edge to the lower
// screen, in either space.
inline bool mouseInRect(Point p, const Rect& r, bool flipped) {
    if (p.x < r.minX() || p.x >= r.maxX()) {
        return false;
    }
    return flipped ? (p.y >= r.minY() && p.y < r.maxY()) : (p.y > r.minY() && p.y <= r.maxY());
}

// The desktop has one canonical space: bottom-left global coordinates, whose origin is the
// bottom-left corner of the primary screen. The top-left space (display bounds, cursor
// location) is the same space flipped about the primary screen's height.
inline Point flipped(Point p, double primaryHeight) {
    return {p.x, primaryHeight - p.y};
}
inline Rect flipped(const Rect& r, double primaryHeight) {
    return Rect{{r.origin.x, primaryHeight - r.maxY()}, r.size};
}

} // namespace platform
