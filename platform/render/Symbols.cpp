/*
 * Draws named symbol images as vector paths. A catalog, built once, maps each name to a drawer.
 * draw() looks the name up, wraps the canvas, rectangle, colour and a weight-derived stroke width
 * in a Pen, and runs the drawer between save and restore. Pen maps unit-square coordinates onto
 * the rectangle, so drawers describe shapes only in 0..1. Filled badges draw their shape into a
 * group and clear the cut-out shape from it with the CLEAR operator before painting the group
 * back. Each unknown name is logged once.
 */
#include "platform/render/Symbols.hpp"

#include "platform/log/SystemLog.hpp"

#include <cairo.h>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <set>

namespace platform::render {

namespace {

using graphics::Path;
using graphics::Point;

// Symbols are designed in a unit square; `w` is the stroke width for the weight.
struct Pen {
    Canvas& canvas;
    graphics::Rect box;
    graphics::RGBA color;
    double w;

    // Each axis maps on its own, so a non-square rectangle stretches the symbol. For example, box
    // 10,20 sized 40x20 maps (0.5, 0.5) to (30, 30).
    Point at(double x, double y) const {
        return {box.minX() + x * box.width(), box.minY() + y * box.height()};
    }
    // Lengths scale by the shorter side, so circles stay round and strokes keep one thickness in a
    // stretched box. A 40x20 box with w 0.08 gives a 1.6 pixel line.
    double len(double v) const { return v * std::min(box.width(), box.height()); }
    graphics::StrokeStyle line(double widthFactor = 1) const {
        graphics::StrokeStyle s;
        s.lineWidth = len(w * widthFactor);
        s.lineCap = graphics::LineCap::round;
        s.lineJoin = graphics::LineJoin::round;
        return s;
    }
    Path circle(double cx, double cy, double r) const {
        Path p;
        const Point c = at(cx, cy);
        p.addEllipse(graphics::Rect::make(c.x - len(r), c.y - len(r), 2 * len(r), 2 * len(r)));
        return p;
    }
    Path polyline(std::initializer_list<std::pair<double, double>> points, bool closed) const {
        Path p;
        bool first = true;
        for (auto [x, y] : points) {
            // The first point starts the subpath; every later point extends it.
            first ? p.move(at(x, y)) : p.addLine(at(x, y));
            first = false;
        }
        if (closed)
            p.closeSubpath();
        return p;
    }
    void stroke(const Path& p, double factor = 1) const { canvas.stroke(p, color, line(factor)); }
    void fill(const Path& p) const { canvas.fill(p, color); }
    // Draws `shape` filled and `cut` knocked out of it, leaving the background visible.
    void knockout(const std::function<void()>& shape, const std::function<void()>& cut) const {
        cairo_t* cr = canvas.cairo();
        // The group isolates the badge: clearing inside it removes only the badge's own pixels,
        // not what the canvas already holds beneath.
        cairo_push_group(cr);
        shape();
        // save and restore confine the CLEAR operator to the cut, so later drawing uses the
        // operator the context had before.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cut();
        cairo_restore(cr);
        // The finished group is composited once onto the canvas with the context's current
        // operator.
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    }
};

// Stroke width as a fraction of the symbol's shorter side, rising with the weight. A value outside
// the switch falls back to the regular width.
double strokeFor(graphics::FontWeight weight) {
    switch (weight) {
    case graphics::FontWeight::ultraLight:
        return 0.035;
    case graphics::FontWeight::thin:
        return 0.05;
    case graphics::FontWeight::light:
        return 0.065;
    case graphics::FontWeight::regular:
        return 0.08;
    case graphics::FontWeight::medium:
        return 0.09;
    case graphics::FontWeight::semibold:
        return 0.1;
    case graphics::FontWeight::bold:
        return 0.115;
    case graphics::FontWeight::heavy:
        return 0.13;
    case graphics::FontWeight::black:
        return 0.15;
    }
    return 0.08;
}

// Eight rays at 45 degree steps, each running from radius 0.33 to 0.45, clear of both the outlined
// disc (0.19) and the filled disc (0.22).
void sunRays(const Pen& pen) {
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        const double c = std::cos(a), s = std::sin(a);
        pen.stroke(pen.polyline(
            {{0.5 + 0.33 * c, 0.5 + 0.33 * s}, {0.5 + 0.45 * c, 0.5 + 0.45 * s}}, false));
    }
}

Path gearPath(const Pen& pen) {
    Path p;
    const int teeth = 8;
    // Walks 32 points, four per tooth. Points with i % 4 of 0 and 1 lie on the outer radius 0.47,
    // the next two on the inner radius 0.36. The half-step offset centres tooth 0 on angle 0.
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = (i - 0.5) * std::numbers::pi * 2 / (teeth * 4);
        const double r = (i % 4 == 0 || i % 4 == 1) ? 0.47 : 0.36;
        const Point q = pen.at(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
        i == 0 ? p.move(q) : p.addLine(q);
    }
    p.closeSubpath();
    // The hub is added as a second subpath inside the toothed outline.
    p.addPath(pen.circle(0.5, 0.5, 0.15));
    return p;
}

void checkmark(const Pen& pen, double factor = 1) {
    pen.stroke(pen.polyline({{0.28, 0.52}, {0.44, 0.68}, {0.73, 0.33}}, false), factor);
}

void cross(const Pen& pen, double inset, double factor = 1) {
    pen.stroke(pen.polyline({{inset, inset}, {1 - inset, 1 - inset}}, false), factor);
    pen.stroke(pen.polyline({{1 - inset, inset}, {inset, 1 - inset}}, false), factor);
}

Path triangle(const Pen& pen, bool up, double size) {
    // size scales the triangle about the centre. At 0.8 the apex sits at 0.14 and the base at
    // 0.82; the down variant mirrors these to 0.86 and 0.18.
    const double top = 0.5 - size * 0.45, bottom = 0.5 + size * 0.4;
    if (up) {
        return pen.polyline({{0.5, top}, {0.5 + size * 0.5, bottom}, {0.5 - size * 0.5, bottom}},
                            true);
    }
    return pen.polyline(
        {{0.5, 1 - top}, {0.5 + size * 0.5, 1 - bottom}, {0.5 - size * 0.5, 1 - bottom}}, true);
}

// inset is in unit coordinates, while radius is a fraction of the shorter side.
Path roundedSquare(const Pen& pen, double inset, double radius) {
    Path p;
    const Point a = pen.at(inset, inset), b = pen.at(1 - inset, 1 - inset);
    p.addRoundedRect(graphics::Rect::make(a.x, a.y, b.x - a.x, b.y - a.y), pen.len(radius),
                     graphics::CornerStyle::continuous);
    return p;
}

// A badge: a filled disc or square with a shape cut out of it.
void badge(const Pen& pen, bool square, const std::function<void(const Pen&)>& cut) {
    // The disc and square match circle.fill and square.fill exactly, so a badge covers the same
    // area as the plain filled symbol.
    pen.knockout(
        [&] { pen.fill(square ? roundedSquare(pen, 0.05, 0.2) : pen.circle(0.5, 0.5, 0.46)); },
        [&] { cut(pen); });
}

using Drawer = std::function<void(const Pen&)>;

const std::map<std::string, Drawer, std::less<>>& catalog() {
    // Built on the first call; initialisation of a function-local static runs once, and the map is
    // never modified afterwards. The transparent std::less<> lets lookups take a string_view
    // without building a string.
    static const std::map<std::string, Drawer, std::less<>> symbols = [] {
        std::map<std::string, Drawer, std::less<>> m;
        m["sun.max"] = [](const Pen& pen) {
            pen.stroke(pen.circle(0.5, 0.5, 0.19));
            sunRays(pen);
        };
        m["sun.max.fill"] = [](const Pen& pen) {
            pen.fill(pen.circle(0.5, 0.5, 0.22));
            sunRays(pen);
        };
        m["gear"] = [](const Pen& pen) { pen.canvas.fill(gearPath(pen), pen.color, true); };
        m["circle"] = [](const Pen& pen) { pen.stroke(pen.circle(0.5, 0.5, 0.44)); };
        m["circle.fill"] = [](const Pen& pen) { pen.fill(pen.circle(0.5, 0.5, 0.46)); };
        m["square"] = [](const Pen& pen) { pen.stroke(roundedSquare(pen, 0.07, 0.18)); };
        m["square.fill"] = [](const Pen& pen) { pen.fill(roundedSquare(pen, 0.05, 0.2)); };
        m["checkmark"] = [](const Pen& pen) { checkmark(pen, 1.2); };
        m["checkmark.circle"] = [](const Pen& pen) {
            pen.stroke(pen.circle(0.5, 0.5, 0.44));
            checkmark(pen);
        };
        m["checkmark.circle.fill"] = [](const Pen& pen) {
            badge(pen, false, [](const Pen& p) { checkmark(p, 1.3); });
        };
        m["checkmark.square.fill"] = [](const Pen& pen) {
            badge(pen, true, [](const Pen& p) { checkmark(p, 1.3); });
        };
        m["xmark"] = [](const Pen& pen) { cross(pen, 0.22, 1.2); };
        m["xmark.circle"] = [](const Pen& pen) {
            pen.stroke(pen.circle(0.5, 0.5, 0.44));
            cross(pen, 0.34);
        };
        m["xmark.circle.fill"] = [](const Pen& pen) {
            badge(pen, false, [](const Pen& p) { cross(p, 0.34, 1.2); });
        };
        m["plus"] = [](const Pen& pen) {
            pen.stroke(pen.polyline({{0.5, 0.15}, {0.5, 0.85}}, false), 1.2);
            pen.stroke(pen.polyline({{0.15, 0.5}, {0.85, 0.5}}, false), 1.2);
        };
        m["minus"] = [](const Pen& pen) {
            pen.stroke(pen.polyline({{0.15, 0.5}, {0.85, 0.5}}, false), 1.2);
        };
        // Each direction adds four entries: outline, fill, and two badges with a smaller 0.42
        // triangle cut out.
        for (bool up : {true, false}) {
            const std::string base = up ? "arrowtriangle.up" : "arrowtriangle.down";
            m[base] = [up](const Pen& pen) {
                graphics::StrokeStyle s = pen.line();
                pen.canvas.stroke(triangle(pen, up, 0.8), pen.color, s);
            };
            m[base + ".fill"] = [up](const Pen& pen) { pen.fill(triangle(pen, up, 0.8)); };
            m[base + ".circle.fill"] = [up](const Pen& pen) {
                badge(pen, false, [up](const Pen& p) { p.fill(triangle(p, up, 0.42)); });
            };
            m[base + ".square.fill"] = [up](const Pen& pen) {
                badge(pen, true, [up](const Pen& p) { p.fill(triangle(p, up, 0.42)); });
            };
        }
        return m;
    }();
    return symbols;
}

// The set of names already reported keeps a name that is asked for every frame to a single log
// line. The mutex guards that set.
void noteUnknown(std::string_view name) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(std::string(name)).second) {
        static const log::OSLog oslog("com.noctavo.platform", "symbols");
        oslog.write(log::LogType::Error, "No symbol image named \"" + std::string(name) + "\"");
    }
}

} // namespace

bool Symbols::exists(std::string_view name) {
    return catalog().contains(name);
}

// Names come out in the map's sorted order.
std::vector<std::string> Symbols::names() {
    std::vector<std::string> all;
    for (const auto& [name, drawer] : catalog()) {
        all.push_back(name);
    }
    return all;
}

graphics::Size Symbols::intrinsicSize(std::string_view, double pointSize) {
    // The side is 1.15 times the point size, rounded to the nearest half point. For 17 pt: 19.55
    // doubled is 39.1, which rounds to 39, giving 19.5. The name is not used, so every symbol gets
    // the same square.
    const double side = std::round(pointSize * 1.15 * 2) / 2;
    return {side, side};
}

void Symbols::draw(Canvas& canvas, std::string_view name, const graphics::Rect& rect,
                   const graphics::RGBA& color, graphics::FontWeight weight) {
    // The name is checked before the rectangle and colour, so an unknown name is logged even when
    // nothing would be drawn.
    auto it = catalog().find(name);
    if (it == catalog().end()) {
        noteUnknown(name);
        return;
    }
    if (rect.isEmpty() || color.alpha <= 0) {
        return;
    }
    // Keeps any canvas state a drawer changes from reaching the caller's later drawing.
    canvas.save();
    it->second(Pen{canvas, rect, color, strokeFor(weight)});
    canvas.restore();
}

} // namespace platform::render
