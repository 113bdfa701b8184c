/*
 * Implements Shape values and the views that paint them. A Shape carries a kind string, a function
 * from a frame to a path, an optional fixed path and an optional stroke outline, and is itself a
 * View painting in the foreground colour; fill and stroke make other ShapeViewImpl views that
 * differ in Mode. ShapeViewImpl registers its colour, and a fixed path's coordinates, as
 * animatables in update, and draw and hitTest read the animated values back through the same ids.
 * Shapes compare by kind string and shared values, never by calling path functions, so each kind
 * must encode what its path depends on.
 */
#include "platform/ui/Shape.hpp"

#include "platform/render/Canvas.hpp"
#include "platform/render/PathHitTest.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/Updater.hpp"

#include <sstream>

namespace platform::ui {

namespace {

// Colours animate as four numbers in this order; rgba reads them back in the same order.
std::vector<double> components(const RGBA& c) {
    return {c.red, c.green, c.blue, c.alpha};
}
RGBA rgba(const std::vector<double>& v) {
    return {v[0], v[1], v[2], v[3]};
}

// Where two rectangles that differ in one edge differ, grown by `margin`: none when they
// differ in more than one.
std::optional<std::vector<Rect>> betweenEdges(const Rect& a, const Rect& b, double margin) {
    // Each strip is grown by the margin on all four sides.
    const auto strip = [margin](double x0, double y0, double x1, double y1) {
        return std::vector<Rect>{
            Rect::make(x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin)};
    };
    const bool sameRows = a.minY() == b.minY() && a.maxY() == b.maxY();
    const bool sameColumns = a.minX() == b.minX() && a.maxX() == b.maxX();
    // E.g. a = (0,0,100,50), b = (0,0,140,50) share rows and minX, giving x 100…140, y 0…50, grown
    // by margin 1 to (99,−1,42,52); identical rects give a strip of width 2·margin at the right
    // edge.
    if (sameRows && (a.minX() == b.minX() || a.maxX() == b.maxX())) {
        const double from = a.minX() == b.minX() ? a.maxX() : a.minX();
        const double to = a.minX() == b.minX() ? b.maxX() : b.minX();
        return strip(std::min(from, to), a.minY(), std::max(from, to), a.maxY());
    }
    if (sameColumns && (a.minY() == b.minY() || a.maxY() == b.maxY())) {
        const double from = a.minY() == b.minY() ? a.maxY() : a.minY();
        const double to = a.minY() == b.minY() ? b.maxY() : b.minY();
        return strip(a.minX(), std::min(from, to), a.maxX(), std::max(from, to));
    }
    // Rects differing in two or more edges, or moved, get none.
    return std::nullopt;
}

class ShapeViewImpl final : public ViewImpl {
public:
    // foreground paints the environment's foreground colour, color paints color_, gradient ignores
    // both, stroke paints color_ along stroke_.
    enum class Mode { foreground, color, gradient, stroke };

    ShapeViewImpl(Shape shape, Mode mode, Color color, bool evenOdd, StrokeStyle stroke,
                  LinearGradient gradient)
        : shape_(std::move(shape)), mode_(mode), color_(std::move(color)), evenOdd_(evenOdd),
          stroke_(std::move(stroke)), gradient_(std::move(gradient)) {}

    bool equals(const ViewImpl& o) const override {
        const auto& other = static_cast<const ShapeViewImpl&>(o);
        // Shapes are compared through sameShape, so two views of one kind with equal fixed path
        // and outline count as equal.
        return mode_ == other.mode_ && shape_.sameShape(other.shape_) && color_ == other.color_ &&
               evenOdd_ == other.evenOdd_ && stroke_ == other.stroke_ &&
               gradient_ == other.gradient_;
    }

    bool drawsLike(const ViewImpl& previous, bool environmentChanged) const override {
        // An environment change may change resolved colours, so it never draws alike.
        return !environmentChanged && equals(previous);
    }
    // A rectangle filled with one colour whose frame moves one edge changes only between that
    // edge's two places, with the antialiased pixels around them.
    std::optional<std::vector<Rect>> frameChangeArea(const Node& node, const Rect& before,
                                                     const Rect& now) const override {
        // Only Rectangle() has kind "rectangle"; an outline, a stroke or a gradient paints beyond
        // the one moved edge's strip.
        if (shape_.kindName() != "rectangle" || shape_.outline() ||
            (mode_ != Mode::color && mode_ != Mode::foreground)) {
            return std::nullopt;
        }
        // paintedMargin always returns a value here, so the dereference holds.
        return betweenEdges(before, now, *paintedMargin(node));
    }
    // A shape takes the size it is offered, whatever it is and however it is painted.
    bool laysOutLike(const ViewImpl&) const override { return true; }
    // Antialiased edges, and a stroke's half width (its miters further) beyond the outline.
    std::optional<double> paintedMargin(const Node&) const override {
        // Stroke mode uses stroke_; otherwise an outline set by strokedPath, if any.
        const StrokeStyle* stroke = mode_ == Mode::stroke ? &stroke_ : shape_.outline();
        if (!stroke) {
            return 1;
        }
        const double joins =
            stroke->lineJoin == LineJoin::miter ? std::max(1.0, stroke->miterLimit) : 1.0;
        // E.g. width 4 with miter limit 10 gives 1 + 2·10 = 21; a round join gives 3; a limit
        // below 1 counts as 1.
        return 1 + stroke->lineWidth * 0.5 * joins;
    }

    void update(Node& node, Updater& updater) const override {
        // Set on every update so a colour change animates within the updater's transaction.
        node.setAnimatable(AnimatableId::color, components(resolvedColor(node)),
                           updater.transaction);
        // Only a fixed path's coordinates animate; path functions are rerun from the frame at each
        // draw.
        if (shape_.fixedPath()) {
            node.setAnimatable(AnimatableId::shape, shape_.fixedPath()->coordinates(),
                               updater.transaction);
        }
    }

    Size sizeThatFits(Node&, ProposedSize proposal) const override {
        // Unspecified sides take 10 points.
        return proposal.replacingUnspecified({10, 10});
    }

    void place(Node& node, Rect frame) const override { node.setFrame(frame); }

    void draw(const Node& node, DrawContext& context) const override {
        const Rect frame = node.presentedFrame();
        const Path path = currentPath(node, frame);
        // Reads the animated colour, with the freshly resolved one as the fallback.
        const RGBA color =
            rgba(node.animatable(AnimatableId::color, components(resolvedColor(node))));
        auto& canvas = context.canvas;
        switch (mode_) {
        case Mode::foreground:
        case Mode::color:
            // A stroked-path outline is stroked even in fill modes, and evenOdd then has no
            // effect.
            if (shape_.outline()) {
                canvas.stroke(path, color, *shape_.outline());
            } else {
                canvas.fill(path, color, evenOdd_);
            }
            break;
        case Mode::stroke:
            canvas.stroke(path, color, stroke_);
            break;
        case Mode::gradient: {
            std::vector<std::pair<double, RGBA>> stops;
            // Stops are resolved against the appearance at draw time.
            for (const auto& [offset, c] : gradient_.stops) {
                stops.emplace_back(offset, c.resolve(node.environment().appearance));
            }
            // Start and end are unit points in the frame: (0,0)→(0,1) on (10,20,100,50) runs from
            // (10,20) to (10,70).
            canvas.fillLinearGradient(path, stops,
                                      {frame.minX() + gradient_.startPoint.x * frame.width(),
                                       frame.minY() + gradient_.startPoint.y * frame.height()},
                                      {frame.minX() + gradient_.endPoint.x * frame.width(),
                                       frame.minY() + gradient_.endPoint.y * frame.height()});
            break;
        }
        }
    }

    bool hitTest(Node& node, Point point, std::vector<Node*>& path) const override {
        // A fully transparent colour takes no hits; a gradient takes them whatever its stops'
        // alpha.
        if (mode_ != Mode::gradient && resolvedColor(node).alpha <= 0) {
            return false;
        }
        const Rect frame = node.presentedFrame();
        const Path outline = currentPath(node, frame);
        bool inside;
        // Stroked shapes are hit only on the stroked band, not inside it.
        if (mode_ == Mode::stroke) {
            inside = render::strokeContains(outline, stroke_, point);
        } else if (shape_.outline()) {
            inside = render::strokeContains(outline, *shape_.outline(), point);
        } else {
            inside = render::pathContains(outline, point, evenOdd_);
        }
        if (inside) {
            path.push_back(&node);
        }
        return inside;
    }

private:
    RGBA resolvedColor(const Node& node) const {
        const auto& env = node.environment();
        if (mode_ == Mode::foreground) {
            return env.foreground().resolve(env.appearance);
        }
        return color_.resolve(env.appearance);
    }

    Path currentPath(const Node& node, const Rect& frame) const {
        // The fixed path is in coordinates from the frame's origin: animated, then translated,
        // never scaled to the frame's size.
        if (shape_.fixedPath()) {
            const Path& fixed = *shape_.fixedPath();
            const Path animated =
                fixed.withCoordinates(node.animatable(AnimatableId::shape, fixed.coordinates()));
            return animated.applying(Transform::translation(frame.minX(), frame.minY()));
        }
        return shape_.path(frame);
    }

    Shape shape_;
    Mode mode_;
    Color color_;
    bool evenOdd_;
    StrokeStyle stroke_;
    LinearGradient gradient_;
};

View makeShapeView(const Shape& shape, ShapeViewImpl::Mode mode, Color color = {},
                   bool evenOdd = false, StrokeStyle stroke = {}, LinearGradient gradient = {}) {
    return View(std::make_shared<const ShapeViewImpl>(shape, mode, std::move(color), evenOdd,
                                                      std::move(stroke), std::move(gradient)));
}

// Whether two shared values are equal: the same one, or equal ones.
template <class T>
bool sameValue(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
    // Two nulls are equal; one null and one value are not.
    return a == b || (a && b && *a == *b);
}

std::shared_ptr<const Path> sharedPath(std::optional<Path> path) {
    return path ? std::make_shared<const Path>(std::move(*path)) : nullptr;
}

} // namespace

Shape::Shape(std::string kind, PathFunction path, std::optional<Path> fixedPath)
    : Shape(std::move(kind), std::make_shared<const PathFunction>(std::move(path)),
            sharedPath(std::move(fixedPath))) {}

Shape::Shape(std::string kind, std::shared_ptr<const PathFunction> path,
             std::shared_ptr<const Path> fixedPath)
    : View(), kind_(std::move(kind)), path_(std::move(path)), fixedPath_(std::move(fixedPath)) {
    // The View base is still empty here, so the copy of the shape that the impl keeps carries an
    // empty view, not itself.
    static_cast<View&>(*this) = makeShapeView(*this, ShapeViewImpl::Mode::foreground);
}

Shape Shape::strokedPath(const StrokeStyle& style) const {
    // The copy still holds the view without the outline, so its view is rebuilt with it.
    Shape s = *this;
    s.outline_ = std::make_shared<const StrokeStyle>(style);
    static_cast<View&>(s) = makeShapeView(s, ShapeViewImpl::Mode::foreground);
    return s;
}

// kind_ stands for the path function; two shapes of one kind without fixed paths compare equal
// even if their functions differ.
bool Shape::sameShape(const Shape& other) const {
    return kind_ == other.kind_ && sameValue(fixedPath_, other.fixedPath_) &&
           sameValue(outline_, other.outline_);
}

View Shape::fill(const Color& color, bool evenOdd) const {
    return makeShapeView(*this, ShapeViewImpl::Mode::color, color, evenOdd);
}

View Shape::fill(const LinearGradient& gradient) const {
    return makeShapeView(*this, ShapeViewImpl::Mode::gradient, {}, false, {}, gradient);
}

View Shape::stroke(const Color& color, double lineWidth) const {
    StrokeStyle style;
    style.lineWidth = lineWidth;
    // Every other field of the StrokeStyle keeps its default.
    return stroke(color, style);
}

View Shape::stroke(const Color& color, const StrokeStyle& style) const {
    return makeShapeView(*this, ShapeViewImpl::Mode::stroke, color, false, style);
}

Shape Rectangle() {
    return Shape("rectangle", [](const Rect& r) {
        Path p;
        p.addRect(r);
        return p;
    });
}

Shape RoundedRectangle(double radius, CornerStyle style) {
    std::ostringstream kind;
    // Radius and style go into the kind so differently rounded shapes never compare the same.
    kind << "rounded:" << radius << ':' << static_cast<int>(style);
    return Shape(kind.str(), [radius, style](const Rect& r) {
        Path p;
        p.addRoundedRect(r, radius, style);
        return p;
    });
}

Shape Capsule(CornerStyle style) {
    return Shape("capsule:" + std::to_string(static_cast<int>(style)), [style](const Rect& r) {
        Path p;
        // Half the shorter side: a 100×30 frame gets radius 15, its short ends fully round.
        p.addRoundedRect(r, std::min(r.width(), r.height()) * 0.5, style);
        return p;
    });
}

Shape Circle() {
    return Shape("circle", [](const Rect& r) {
        // Diameter is the shorter side, centred: a 100×60 frame gets a 60 circle spanning x 20…80.
        const double d = std::min(r.width(), r.height());
        Path p;
        p.addEllipse(Rect::make(r.midX() - d / 2, r.midY() - d / 2, d, d));
        return p;
    });
}

Shape Ellipse() {
    return Shape("ellipse", [](const Rect& r) {
        Path p;
        p.addEllipse(r);
        return p;
    });
}

Shape PathShape(const Path& path) {
    // The path function shares the shape's own path rather than holding a copy of it.
    auto fixed = std::make_shared<const Path>(path);
    auto placed = std::make_shared<const Shape::PathFunction>([fixed](const Rect& r) {
        return fixed->applying(Transform::translation(r.minX(), r.minY()));
    });
    // With kind "path", sameShape tells path shapes apart by the fixed paths' values.
    return Shape("path", std::move(placed), std::move(fixed));
}

View fillView(const Color& color) {
    // A plain filled rectangle, the case frameChangeArea narrows to the moved edge.
    return Rectangle().fill(color);
}

} // namespace platform::ui
