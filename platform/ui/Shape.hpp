#pragma once

#include "platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

// A colour gradient along a line between two unit points of the filled rectangle.
struct LinearGradient {
    std::vector<std::pair<double, Color>> stops;
    UnitPoint startPoint = UnitPoint::top();
    UnitPoint endPoint = UnitPoint::bottom();
    bool operator==(const LinearGradient&) const = default;
};

// A shape: the outline it has in a given rectangle. As a view it takes the space it is
// offered and fills it with the foreground colour. A stroked outline is itself a shape
// (the area the stroke covers), for clipping and hit testing.
class Shape : public View {
public:
    using PathFunction = std::function<Path(const Rect&)>;

    // `kind` names the shape so equal shapes compare equal; `fixedPath` marks a path in
    // the view's own coordinates, whose points may animate.
    Shape(std::string kind, PathFunction path, std::optional<Path> fixedPath = std::nullopt);

    Path path(const Rect& rect) const { return (*path_)(rect); }
    // The stroke whose area this shape is, if it is one.
    const StrokeStyle* outline() const { return outline_.get(); }
    // The path in the view's own coordinates, if the shape has one.
    const Path* fixedPath() const { return fixedPath_.get(); }
    const std::string& kindName() const { return kind_; }
    Shape strokedPath(const StrokeStyle& style) const;
    // Whether two shapes draw the same outline (for skipping unchanged views).
    bool sameShape(const Shape& other) const;

    View fill(const Color& color, bool evenOdd = false) const;
    View fill(const LinearGradient& gradient) const;
    View stroke(const Color& color, double lineWidth = 1) const;
    View stroke(const Color& color, const StrokeStyle& style) const;

private:
    friend Shape PathShape(const Path& path);
    Shape(std::string kind, std::shared_ptr<const PathFunction> path,
          std::shared_ptr<const Path> fixedPath);

    // Shared, as the path function is: a shape is copied into every view made of it, and
    // a view re-evaluated on every change makes its shapes anew each time.
    std::string kind_;
    std::shared_ptr<const PathFunction> path_;
    std::shared_ptr<const Path> fixedPath_;
    std::shared_ptr<const StrokeStyle> outline_;
};

Shape Rectangle();
Shape RoundedRectangle(double cornerRadius, CornerStyle style = CornerStyle::circular);
Shape Capsule(CornerStyle style = CornerStyle::circular);
Shape Circle();
Shape Ellipse();
// A path drawn where its points say, in the view's own coordinates.
Shape PathShape(const Path& path);

// The view a colour stands for: fills the space offered; clear colours take no hits.
View fillView(const Color& color);

} // namespace platform::ui
