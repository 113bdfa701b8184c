#pragma once

#include "platform/graphics/Geometry.hpp"

#include <vector>

namespace platform::graphics {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
    double lineWidth = 1;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    double miterLimit = 10;
    std::vector<double> dash;
    double dashPhase = 0;
    bool operator==(const StrokeStyle&) const = default;
};

enum class CornerStyle { circular, continuous };

// An outline made of straight and curved segments, in view coordinates.
class Path {
public:
    enum class Op { move, line, curve, close };
    struct Element {
        Op op;
        Point points[3];
        bool operator==(const Element& o) const {
            return op == o.op && points[0] == o.points[0] && points[1] == o.points[1] &&
                   points[2] == o.points[2];
        }
    };

    Path() = default;

    void move(Point p);
    void addLine(Point p);
    void addCurve(Point to, Point control1, Point control2);
    void addQuadCurve(Point to, Point control);
    void addArc(Point center, double radius, double startRadians, double endRadians,
                bool clockwise = false);
    void closeSubpath();

    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius, CornerStyle style = CornerStyle::circular);
    void addEllipse(const Rect& r);
    void addPath(const Path& other);

    Path applying(const Transform& t) const;
    // Every point of every element as x, y pairs (for animating a path's points), and the
    // same path with its points replaced; a list of another length leaves it as it is.
    std::vector<double> coordinates() const;
    Path withCoordinates(const std::vector<double>& coordinates) const;
    Rect boundingRect() const; // of the points, control points included
    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    bool operator==(const Path&) const = default;

private:
    std::vector<Element> elements_;
    Point current_{};
    Point start_{};
};

} // namespace platform::graphics
