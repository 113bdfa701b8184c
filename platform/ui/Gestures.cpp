/*
 * Converts host points into coordinate spaces and tests hits, and defines the modifiers for hover,
 * drag, tap, hit-test switching, content shapes and named spaces. Each `View` method wraps the
 * current view in one of them. The host drives each gesture modifier through `pointerDown`,
 * `pointerDragged` and `pointerUp` with one `Track` per press, and that track carries the start
 * point and whether the gesture has begun. The hit modifiers override `hitTest` to refuse points
 * or to widen the area that is hit. A named space is found by walking up through the parents.
 */
#include "platform/render/PathHitTest.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/Modifier.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/ViewHost.hpp"

namespace platform::ui {

Point convert(const Node& node, Point hostPoint, const CoordinateSpace& space) {
    switch (space.kind) {
    case CoordinateSpace::Kind::global:
        return hostPoint;
    case CoordinateSpace::Kind::local:
        return node.convertFromHost(hostPoint);
    case CoordinateSpace::Kind::named:
        // The search starts at the parent, so a node's own name is never matched. The nearest
        // ancestor with the name wins, and when no ancestor has it the host point is returned as
        // it is.
        for (const Node* n = node.parent(); n; n = n->parent()) {
            if (n->view().coordinateSpaceName() == space.name) {
                return n->convertFromHost(hostPoint);
            }
        }
        return hostPoint;
    }
    return hostPoint;
}

bool isInside(Node& node, Point hostPoint) {
    // A transform to the host that cannot be inverted leaves the point untransformed.
    const auto inverse = node.transformToHost().inverted();
    // Only the yes or no answer is needed, so the hit path is thrown away.
    std::vector<Node*> path;
    return node.hitTest(inverse ? inverse->apply(hostPoint) : hostPoint, path);
}

namespace {

class HoverImpl final : public ModifierImpl, public HoverHandler {
public:
    HoverImpl(View content, std::function<void(bool)> action)
        : ModifierImpl(std::move(content)), action_(std::move(action)) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }
    void hoverChanged(Node&, bool inside) const override { action_(inside); }

private:
    std::function<void(bool)> action_;
};

class DragImpl final : public ModifierImpl, public GestureHandler {
public:
    DragImpl(View content, DragGesture gesture, Priority priority)
        : ModifierImpl(std::move(content)), gesture_(std::move(gesture)), priority_(priority) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }

    Priority gesturePriority() const override { return priority_; }

    void pointerDown(Node& node, Point p, Track& track) const override {
        track.startHost = p;
        // A minimum of zero or less begins the drag at the press, with a first change reported at
        // zero translation.
        if (gesture_.minimumDistance <= 0) {
            track.started = true;
            report(node, p, track, gesture_.changed);
        }
    }
    void pointerDragged(Node& node, Point p, Track& track) const override {
        if (!track.started) {
            const double dx = p.x - track.startHost.x, dy = p.y - track.startHost.y;
            // With a minimum of 10, a move of (6, 7), about 9.2, is ignored, while a move of (6,
            // 8), exactly 10, begins the drag.
            if (std::hypot(dx, dy) < gesture_.minimumDistance) {
                return;
            }
            track.started = true;
        }
        report(node, p, track, gesture_.changed);
    }
    void pointerUp(Node& node, Point p, Track& track) const override {
        // A press that is released before it moved far enough reports no end.
        if (track.started) {
            report(node, p, track, gesture_.ended);
        }
    }

private:
    void report(Node& node, Point p, const Track& track,
                const std::function<void(const DragGestureValue&)>& action) const {
        // A missing handler is skipped, but the track still begins and ends as usual.
        if (!action) {
            return;
        }
        DragGestureValue value;
        // Both points are converted at each report with the node's current placement, so the
        // translation is measured in that space as it is now.
        value.location = convert(node, p, gesture_.coordinateSpace);
        value.startLocation = convert(node, track.startHost, gesture_.coordinateSpace);
        value.translation = {value.location.x - value.startLocation.x,
                             value.location.y - value.startLocation.y};
        value.time = node.host().now();
        action(value);
    }

    DragGesture gesture_;
    Priority priority_;
};

class TapImpl final : public ModifierImpl, public GestureHandler {
public:
    TapImpl(View content, std::function<void()> action)
        : ModifierImpl(std::move(content)), action_(std::move(action)) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }
    // The tap only notes the start; a release still inside the node fires it, however far the
    // pointer moved in between.
    void pointerDown(Node&, Point p, Track& track) const override { track.startHost = p; }
    void pointerDragged(Node&, Point, Track&) const override {}
    void pointerUp(Node& node, Point p, Track&) const override {
        if (isInside(node, p)) {
            action_();
        }
    }

private:
    std::function<void()> action_;
};

class HitTestingImpl final : public ModifierImpl {
public:
    HitTestingImpl(View content, bool enabled)
        : ModifierImpl(std::move(content)), enabled_(enabled) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }
    bool hitTest(Node& node, Point point, std::vector<Node*>& path) const override {
        // When it is disabled the content is never asked, so neither this view nor anything within
        // it takes the point.
        return enabled_ && ModifierImpl::hitTest(node, point, path);
    }

private:
    bool enabled_;
};

class ContentShapeImpl final : public ModifierImpl {
public:
    ContentShapeImpl(View content, Shape shape)
        : ModifierImpl(std::move(content)), shape_(std::move(shape)) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }
    bool hitTest(Node& node, Point point, std::vector<Node*>& path) const override {
        // A shape with an outline is hit only on its stroke; without one it is hit anywhere inside
        // the fill.
        const Path outline = shape_.path(node.presentedFrame());
        const bool inside = shape_.outline()
                                ? render::strokeContains(outline, *shape_.outline(), point)
                                : render::pathContains(outline, point);
        if (!inside) {
            return false;
        }
        // Inside the shape the view is hit; views within it may still take the point.
        std::vector<Node*> below;
        // Testing into a separate list keeps a miss inside the content from leaving stray entries
        // in `path`.
        if (ModifierImpl::hitTest(node, point, below)) {
            path.insert(path.end(), below.begin(), below.end());
        } else {
            path.push_back(&node);
        }
        return true;
    }

private:
    Shape shape_;
};

class CoordinateSpaceImpl final : public ModifierImpl {
public:
    CoordinateSpaceImpl(View content, std::string name)
        : ModifierImpl(std::move(content)), name_(std::move(name)) {}
    // `convert` and `GeometryReader` find this name when they walk up through the ancestors.
    std::optional<std::string> coordinateSpaceName() const override { return name_; }

private:
    std::string name_;
};

} // namespace

View View::onHover(std::function<void(bool)> action) const {
    return View(std::make_shared<const HoverImpl>(*this, std::move(action)));
}
View View::onTapGesture(std::function<void()> action) const {
    return View(std::make_shared<const TapImpl>(*this, std::move(action)));
}
View View::gesture(const DragGesture& gesture) const {
    // The three gesture methods differ only in the priority they report through `gesturePriority`.
    return View(std::make_shared<const DragImpl>(*this, gesture, GestureHandler::Priority::normal));
}
View View::simultaneousGesture(const DragGesture& gesture) const {
    return View(
        std::make_shared<const DragImpl>(*this, gesture, GestureHandler::Priority::simultaneous));
}
View View::highPriorityGesture(const DragGesture& gesture) const {
    return View(std::make_shared<const DragImpl>(*this, gesture, GestureHandler::Priority::high));
}
View View::allowsHitTesting(bool enabled) const {
    return View(std::make_shared<const HitTestingImpl>(*this, enabled));
}
View View::contentShape(const Shape& shape) const {
    return View(std::make_shared<const ContentShapeImpl>(*this, shape));
}
View View::coordinateSpace(const std::string& name) const {
    return View(std::make_shared<const CoordinateSpaceImpl>(*this, name));
}

} // namespace platform::ui
