#pragma once

#include <algorithm>

namespace platform {

// Points, sizes and rectangles of the desktop, in points, as 64-bit floats.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    static Rect make(double x, double y, double width, double height) {
        return Rect{{x, y}, {width, height}};
    }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width * 0.5; }
    double midY() const { return origin.y + size.height * 0.5; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // The area both rectangles cover (0 when they do not overlap).
    double intersectionArea(const Rect& other) const {
        const double w = std::min(maxX(), other.maxX()) - std::max(minX(), other.minX());
        const double h = std::min(maxY(), other.maxY()) - std::max(minY(), other.minY());
        return w > 0 && h > 0 ? w * h : 0;
    }
    bool operator==(const Rect&) const = default;
};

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
