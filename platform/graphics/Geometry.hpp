#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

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

} // namespace platform

namespace platform::graphics {

// Drawing uses the desktop's points, sizes and rectangles.
using platform::Point;
using platform::Rect;
using platform::Size;

inline constexpr double infinity = std::numeric_limits<double>::infinity();

inline bool contains(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}
inline Rect offsetBy(const Rect& r, double dx, double dy) {
    return Rect{{r.origin.x + dx, r.origin.y + dy}, r.size};
}
inline Rect insetBy(const Rect& r, double dx, double dy) {
    return Rect{{r.origin.x + dx, r.origin.y + dy},
                {std::max(0.0, r.size.width - 2 * dx), std::max(0.0, r.size.height - 2 * dy)}};
}
inline Rect unionOf(const Rect& a, const Rect& b) {
    const double x = std::min(a.minX(), b.minX());
    const double y = std::min(a.minY(), b.minY());
    return Rect::make(x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y);
}

// The area both cover; an empty rectangle when they do not overlap.
inline Rect intersectionOf(const Rect& a, const Rect& b) {
    const double x = std::max(a.minX(), b.minX());
    const double y = std::max(a.minY(), b.minY());
    return Rect::make(x, y, std::max(0.0, std::min(a.maxX(), b.maxX()) - x),
                      std::max(0.0, std::min(a.maxY(), b.maxY()) - y));
}

// The rectangle moved as little as it takes to lie inside the frame (bottom-left
// coordinates); one larger than the frame keeps its top-left corner inside.
inline Rect movedInside(const Rect& r, const Rect& frame) {
    const double x = std::max(std::min(r.minX(), frame.maxX() - r.width()), frame.minX());
    const double y = std::min(std::max(r.minY(), frame.minY()), frame.maxY() - r.height());
    return Rect{{x, y}, r.size};
}

// A 2-D affine transform (x' = a x + c y + tx, y' = b x + d y + ty).
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // this first, then other.
    Transform then(const Transform& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
                c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The smallest upright rectangle holding the rectangle's corners through the transform.
    Rect extentOf(const Rect& r) const {
        if (b == 0 && c == 0) {
            return Rect::make(std::min(a * r.minX(), a * r.maxX()) + tx,
                              std::min(d * r.minY(), d * r.maxY()) + ty, std::abs(a) * r.width(),
                              std::abs(d) * r.height());
        }
        const Point corners[4] = {apply(r.origin), apply(Point{r.maxX(), r.minY()}),
                                  apply(Point{r.minX(), r.maxY()}),
                                  apply(Point{r.maxX(), r.maxY()})};
        double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
        for (const auto& p : corners) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return Rect::make(x0, y0, x1 - x0, y1 - y0);
    }
    std::optional<Transform> inverted() const {
        const double det = a * d - b * c;
        if (std::abs(det) < 1e-12) {
            return std::nullopt;
        }
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return Transform{ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
    }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    bool operator==(const Transform&) const = default;
};

} // namespace platform::graphics
