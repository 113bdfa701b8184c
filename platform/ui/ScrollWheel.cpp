#include "platform/ui/ScrollView.hpp"
#include "platform/ui/ViewHost.hpp"

#include <cmath>

namespace platform::ui {

namespace {

using input::EventPhase;

// A wheel click moves the content by one line.
constexpr double kPointsPerLine = 10;

const Scrollable* scrollableOf(const Node& node) {
    return dynamic_cast<const Scrollable*>(&node.view());
}

// The event's movement along the axis in points, positive towards the content's end. The
// deltas arrive already turned for the user's scrolling direction, so they apply as given;
// a positive delta (wheel up, or to the left) shows what lies before.
double pointsAlong(ScrollAxis axis, const input::InputEvent& event) {
    const double delta =
        axis == ScrollAxis::horizontal ? event.scrollingDeltaX : event.scrollingDeltaY;
    return -(event.hasPreciseScrollingDeltas ? delta : delta * kPointsPerLine);
}

bool isGesture(const input::InputEvent& event) {
    return event.phase != EventPhase::none || event.momentumPhase != EventPhase::none;
}

bool endsGesture(const input::InputEvent& event) {
    return event.momentumPhase == EventPhase::ended ||
           event.momentumPhase == EventPhase::cancelled || event.phase == EventPhase::cancelled;
}

bool scrollsHere(const Node& node) {
    const auto& environment = node.environment();
    return environment.isEnabled && environment.isScrollEnabled;
}

// The innermost enabled scroll view on the axis in the hit path that can move by the delta.
Node* innermostScrollable(const std::vector<Node*>& path, ScrollAxis axis, double delta) {
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const auto* scrollable = scrollableOf(**it);
        if (scrollable && scrollable->scrollAxis() == axis && scrollsHere(**it) &&
            scrollable->canScroll(**it, delta)) {
            return *it;
        }
    }
    return nullptr;
}

} // namespace

bool ViewHost::scrollWheel(Point point, const input::InputEvent& event) {
    const bool gesture = isGesture(event);
    if (event.phase == EventPhase::began || event.phase == EventPhase::mayBegin) {
        scrollTargets_ = {};
    }
    std::vector<Node*> path;
    bool hitTested = false;
    bool moved = false;
    for (const ScrollAxis axis : {ScrollAxis::horizontal, ScrollAxis::vertical}) {
        const double delta = pointsAlong(axis, event);
        if (delta == 0 || !std::isfinite(delta)) {
            continue;
        }
        auto& latched = scrollTargets_[axis == ScrollAxis::horizontal ? 0 : 1];
        Node* target = nullptr;
        if (auto cell = latched.lock(); gesture && cell && *cell) {
            target = *cell;
        } else {
            if (!hitTested) {
                path = hitTest(point);
                hitTested = true;
            }
            target = innermostScrollable(path, axis, delta);
            if (gesture && target) {
                latched = target->handle();
            }
        }
        if (target && scrollableOf(*target)->scrollBy(*target, delta)) {
            moved = true;
        }
    }
    if (endsGesture(event)) {
        scrollTargets_ = {};
    }
    if (moved) {
        requestUpdate();
        update();
    }
    return moved;
}

} // namespace platform::ui
