#pragma once

#include "platform/ui/Geometry.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace platform::ui {

class Node;

// Where gesture locations are measured: the view's own space, the host's, or the space an
// ancestor named with `.coordinateSpace`.
struct CoordinateSpace {
    enum class Kind { local, global, named };
    Kind kind = Kind::local;
    std::string name;

    static CoordinateSpace local() { return {}; }
    static CoordinateSpace global() { return {Kind::global, {}}; }
    static CoordinateSpace named(std::string n) { return {Kind::named, std::move(n)}; }
};

// Converts a host point into the coordinate space, as seen from the node.
Point convert(const Node& node, Point hostPoint, const CoordinateSpace& space);
// Whether the node (or a view within it) takes a hit at the host point.
bool isInside(Node& node, Point hostPoint);

struct DragGestureValue {
    Point location;
    Point startLocation;
    Size translation;
    uint64_t time = 0;
};

// A press that moves: reports changes once the pointer has moved `minimumDistance` from
// where it went down (at once for 0), and the end when it is released.
struct DragGesture {
    double minimumDistance = 10;
    CoordinateSpace coordinateSpace = CoordinateSpace::local();
    std::function<void(const DragGestureValue&)> changed = {};
    std::function<void(const DragGestureValue&)> ended = {};

    DragGesture onChanged(std::function<void(const DragGestureValue&)> action) const {
        DragGesture g = *this;
        g.changed = std::move(action);
        return g;
    }
    DragGesture onEnded(std::function<void(const DragGestureValue&)> action) const {
        DragGesture g = *this;
        g.ended = std::move(action);
        return g;
    }
};

// What a pointer press does to a view that handles it. The host keeps one track per
// handler for the length of a press.
class GestureHandler {
public:
    enum class Priority { normal, simultaneous, high };
    struct Track {
        Point startHost;
        bool started = false;
    };

    virtual ~GestureHandler() = default;
    virtual Priority gesturePriority() const { return Priority::normal; }
    virtual void pointerDown(Node& node, Point hostPoint, Track& track) const = 0;
    virtual void pointerDragged(Node& node, Point hostPoint, Track& track) const = 0;
    virtual void pointerUp(Node& node, Point hostPoint, Track& track) const = 0;
};

// A view that wants to know when the pointer enters and leaves it.
class HoverHandler {
public:
    virtual ~HoverHandler() = default;
    virtual void hoverChanged(Node& node, bool inside) const = 0;
};

} // namespace platform::ui
