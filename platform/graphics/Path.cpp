/*
 * Records a path as elements, each an operation with three point slots: a move or line uses the
 * first, a cubic curve holds both handles then its end, and a close uses none. current_ is the pen
 * and start_ the subpath start a close returns to; shapes are added only through move, addLine,
 * addCurve and closeSubpath, which keep both. Quadratics, arcs, rounded rectangles and ellipses
 * all become cubic curves.
 */
#include "platform/graphics/Path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::graphics {

namespace {

// Bézier handle length of a quarter circle, as a fraction of its radius.
constexpr double kArcHandle = 0.5522847498;
// Continuous corners start bending this many radii away from the corner and pull their
// handles close to it, so the curvature grows smoothly from the straight edge.
constexpr double kContinuousReach = 1.28;
constexpr double kContinuousHandle = 0.26;

} // namespace

void Path::move(Point p) {
    elements_.push_back({Op::move, {p, {}, {}}});
    current_ = start_ = p;
}

void Path::addLine(Point p) {
    // A path never starts with a line, so a move to the pen's position is recorded first.
    if (elements_.empty()) {
        move(current_);
    }
    elements_.push_back({Op::line, {p, {}, {}}});
    current_ = p;
}

void Path::addCurve(Point to, Point c1, Point c2) {
    if (elements_.empty()) {
        move(current_);
    }
    elements_.push_back({Op::curve, {c1, c2, to}});
    current_ = to;
}

void Path::addQuadCurve(Point to, Point c) {
    // Each cubic handle lies two-thirds of the way from an end towards the control point: (0,0)
    // through (3,3) to (6,0) gives handles (2,2) and (4,2).
    const Point p0 = current_;
    addCurve(to, {p0.x + 2.0 / 3.0 * (c.x - p0.x), p0.y + 2.0 / 3.0 * (c.y - p0.y)},
             {to.x + 2.0 / 3.0 * (c.x - to.x), to.y + 2.0 / 3.0 * (c.y - to.y)});
}

void Path::addArc(Point center, double radius, double start, double end, bool clockwise) {
    // In view coordinates (y down) increasing angles turn clockwise on screen; `clockwise`
    // here follows the platform's flipped convention: true runs towards smaller angles.
    double sweep = end - start;
    if (clockwise) {
        while (sweep > 0)
            sweep -= 2 * std::numbers::pi;
    } else {
        while (sweep < 0)
            sweep += 2 * std::numbers::pi;
    }
    const Point first{center.x + radius * std::cos(start), center.y + radius * std::sin(start)};
    // The arc opens the path at its first point, or joins it with a line from the pen.
    if (elements_.empty()) {
        move(first);
    } else {
        addLine(first);
    }
    // At most a quarter turn per curve: a sweep of 3π/4 takes two curves of 3π/8, a full circle
    // four.
    const int segments =
        std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2))));
    const double step = sweep / segments;
    // For a quarter turn k is 4/3·tan(π/8) ≈ 0.5523, the kArcHandle fraction; a negative step
    // makes k negative, turning the handles the way of travel.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = start;
    for (int i = 0; i < segments; ++i) {
        const double b = a + step;
        const Point p0{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        const Point p3{center.x + radius * std::cos(b), center.y + radius * std::sin(b)};
        // Handles run along the tangent (−sin, cos), c1 forwards from p0 and c2 backwards from p3.
        const Point c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
        const Point c2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
        addCurve(p3, c1, c2);
        a = b;
    }
}

void Path::closeSubpath() {
    elements_.push_back({Op::close, {}});
    current_ = start_;
}

void Path::addRect(const Rect& r) {
    move(r.origin);
    addLine({r.maxX(), r.minY()});
    addLine({r.maxX(), r.maxY()});
    addLine({r.minX(), r.maxY()});
    closeSubpath();
}

void Path::addRoundedRect(const Rect& r, double radius, CornerStyle style) {
    const double half = std::min(r.width(), r.height()) * 0.5;
    // The radius stays within half the shorter side: a 100×40 rectangle with radius 30 uses 20.
    radius = std::clamp(radius, 0.0, half);
    if (radius <= 0) {
        addRect(r);
        return;
    }
    // Reach along each edge from the corner, and the handle's distance from the corner.
    double reach = radius;
    // Circular handles sit kArcHandle radii from the tangent point, 0.4477 radii from the corner;
    // continuous reach is capped at half the shorter side, so radius 20 there reaches 20, not
    // 25.6.
    double handle = radius * (1 - kArcHandle);
    if (style == CornerStyle::continuous) {
        reach = std::min(radius * kContinuousReach, half);
        handle = radius * kContinuousHandle;
    }
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    move({x0 + reach, y0});
    addLine({x1 - reach, y0});
    addCurve({x1, y0 + reach}, {x1 - handle, y0}, {x1, y0 + handle});
    addLine({x1, y1 - reach});
    addCurve({x1 - reach, y1}, {x1, y1 - handle}, {x1 - handle, y1});
    addLine({x0 + reach, y1});
    addCurve({x0, y1 - reach}, {x0 + handle, y1}, {x0, y1 - handle});
    addLine({x0, y0 + reach});
    addCurve({x0 + reach, y0}, {x0, y0 + handle}, {x0 + handle, y0});
    closeSubpath();
}

void Path::addEllipse(const Rect& r) {
    const double cx = r.midX(), cy = r.midY();
    const double rx = r.width() * 0.5, ry = r.height() * 0.5;
    // Four quarter curves start at the right end of the horizontal axis and pass (cx, cy + ry)
    // first.
    const double kx = rx * kArcHandle, ky = ry * kArcHandle;
    move({cx + rx, cy});
    addCurve({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    addCurve({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    addCurve({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    addCurve({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    closeSubpath();
}

void Path::addPath(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // A following line continues from where other ended.
    current_ = other.current_;
    start_ = other.start_;
}

Path Path::applying(const Transform& t) const {
    Path p = *this;
    // Every slot is mapped, used or not, so coordinates() lines up.
    for (auto& e : p.elements_) {
        for (auto& point : e.points) {
            point = t.apply(point);
        }
    }
    p.current_ = t.apply(current_);
    p.start_ = t.apply(start_);
    return p;
}

std::vector<double> Path::coordinates() const {
    std::vector<double> v;
    // Six numbers per element whatever its operation: a move and a line give twelve.
    v.reserve(elements_.size() * 6);
    for (const auto& e : elements_) {
        for (const auto& p : e.points) {
            v.push_back(p.x);
            v.push_back(p.y);
        }
    }
    return v;
}

Path Path::withCoordinates(const std::vector<double>& v) const {
    // Any other length leaves the path as it is.
    if (v.size() != elements_.size() * 6) {
        return *this;
    }
    Path p = *this;
    size_t i = 0;
    for (auto& e : p.elements_) {
        for (auto& q : e.points) {
            q = {v[i], v[i + 1]};
            i += 2;
        }
    }
    return p;
}

Rect Path::boundingRect() const {
    if (elements_.empty()) {
        return {};
    }
    double x0 = infinity, y0 = infinity, x1 = -infinity, y1 = -infinity;
    for (const auto& e : elements_) {
        // Only used slots count; a curve's handles are included, so the box can exceed the drawn
        // curve.
        const int count = e.op == Op::curve ? 3 : (e.op == Op::close ? 0 : 1);
        for (int i = 0; i < count; ++i) {
            x0 = std::min(x0, e.points[i].x);
            y0 = std::min(y0, e.points[i].y);
            x1 = std::max(x1, e.points[i].x);
            y1 = std::max(y1, e.points[i].y);
        }
    }
    return Rect::make(x0, y0, x1 - x0, y1 - y0);
}

} // namespace platform::graphics
