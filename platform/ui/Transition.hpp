/*
 * Describes entering and leaving animations as a value: a kind with the fields that kind reads, or
 * two nested transitions for the asymmetric and combined kinds. effect folds the transition at a
 * progress into an opacity factor and a transform passed in by the caller and updated in place, so
 * composites apply their parts in turn onto the same pair.
 */
#pragma once

#include "platform/ui/Geometry.hpp"

#include <memory>

namespace platform::ui {

// How a view enters and leaves the tree under an animation. Progress 1 is the view fully
// present; insertion runs from 0 to 1, removal from 1 to 0.
struct Transition {
    enum class Kind { identity, opacity, scale, offset, move, asymmetric, combined };

    Kind kind = Kind::opacity;
    // scale and anchor serve the scale kind, dx and dy offset, edge move, first and second the two
    // composites.
    double scale = 0;
    UnitPoint anchor = UnitPoint::center();
    double dx = 0;
    double dy = 0;
    EdgeSet edge{};
    std::shared_ptr<const Transition> first;
    std::shared_ptr<const Transition> second;

    static Transition of(Kind k) {
        Transition t;
        t.kind = k;
        return t;
    }
    static Transition identity() { return of(Kind::identity); }
    static Transition opacity() { return of(Kind::opacity); }
    static Transition scaleEffect(double from = 0, UnitPoint anchor = UnitPoint::center()) {
        Transition t = of(Kind::scale);
        t.scale = from;
        t.anchor = anchor;
        return t;
    }
    static Transition offset(double x, double y) {
        Transition t = of(Kind::offset);
        t.dx = x;
        t.dy = y;
        return t;
    }
    // Slides in from (and out to) one edge of the view's own frame.
    static Transition move(EdgeSet edge) {
        Transition t = of(Kind::move);
        t.edge = edge;
        return t;
    }
    static Transition asymmetric(const Transition& insertion, const Transition& removal) {
        Transition t = of(Kind::asymmetric);
        t.first = std::make_shared<const Transition>(insertion);
        t.second = std::make_shared<const Transition>(removal);
        return t;
    }
    Transition combined(const Transition& other) const {
        Transition t = of(Kind::combined);
        t.first = std::make_shared<const Transition>(*this);
        t.second = std::make_shared<const Transition>(other);
        return t;
    }

    // The opacity factor and transform (host coordinates) at a progress.
    void effect(double progress, bool removal, const Rect& frame, double& opacityFactor,
                Transform& transform) const {
        switch (kind) {
        case Kind::identity:
            return;
        case Kind::opacity:
            opacityFactor *= progress;
            return;
        case Kind::scale: {
            // Runs linearly from scale at progress 0 to 1 at progress 1: from 0, progress 0.5
            // gives 0.5.
            const double s = scale + (1 - scale) * progress;
            // Anchor (0.5, 0.5) in a 100 by 40 frame at the origin gives (50, 20), which the
            // translate, scale, translate-back sequence keeps fixed.
            const double ax = frame.minX() + anchor.x * frame.width();
            const double ay = frame.minY() + anchor.y * frame.height();
            transform = transform.then(Transform::translation(-ax, -ay))
                            .then(Transform::scale(s, s))
                            .then(Transform::translation(ax, ay));
            return;
        }
        case Kind::offset:
            transform =
                transform.then(Transform::translation(dx * (1 - progress), dy * (1 - progress)));
            return;
        case Kind::move: {
            // A later edge overrides an earlier one on its axis: with leading and trailing both
            // set, trailing wins. Leading on a 200-wide frame at progress 0.25 shifts by -150.
            double x = 0, y = 0;
            if (edge.contains(Edge::leading))
                x = -frame.width();
            if (edge.contains(Edge::trailing))
                x = frame.width();
            if (edge.contains(Edge::top))
                y = -frame.height();
            if (edge.contains(Edge::bottom))
                y = frame.height();
            transform =
                transform.then(Transform::translation(x * (1 - progress), y * (1 - progress)));
            return;
        }
        case Kind::asymmetric:
            (removal ? second : first)->effect(progress, removal, frame, opacityFactor, transform);
            return;
        case Kind::combined:
            // Both parts act on the same pair: opacity combined with opacity gives progress
            // squared.
            first->effect(progress, removal, frame, opacityFactor, transform);
            second->effect(progress, removal, frame, opacityFactor, transform);
            return;
        }
    }
};

} // namespace platform::ui
