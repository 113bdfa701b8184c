/*
 * Draws a node and its children and forwards hit tests to the view. Nodes whose last painted area
 * meets no changed rectangle are skipped. While the transition progress is below 1, the
 * transition's effect gives an opacity and a transform for the view's drawing, with opacity drawn
 * through a layer.
 */
#include "platform/render/Canvas.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/LayerDrawing.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/Transition.hpp"

#include <algorithm>

namespace platform::ui {

namespace {

// The overlap test is strict, so rectangles that only touch at an edge do not meet.
bool meetsAny(const Rect& area, const std::vector<Rect>& parts) {
    return std::any_of(parts.begin(), parts.end(), [&area](const Rect& r) {
        return area.minX() < r.maxX() && r.minX() < area.maxX() && area.minY() < r.maxY() &&
               r.minY() < area.maxY();
    });
}

} // namespace

void Node::draw(DrawContext& context) const {
    // With no changed list every node draws.
    if (context.changed && !meetsAny(paintedArea_, *context.changed)) {
        return; // the kept frame shows it as it is
    }
    const double progress = animatable(AnimatableId::transition, {1})[0];
    if (progress >= 1) {
        view_->draw(*this, context);
        return;
    }
    // A view with no transition of its own fades by opacity.
    static const Transition fallback = Transition::opacity();
    const Transition* transition = view_->transition();
    double opacity = 1;
    Transform transform;
    (transition ? *transition : fallback)
        .effect(progress, leavingNow_, presentedFrame(), opacity, transform);
    if (!transform.inverted()) {
        return; // scaled to nothing: nothing to draw (and the canvas refuses such a matrix)
    }
    auto& canvas = context.canvas;
    canvas.save();
    canvas.concat(transform);
    if (opacity < 1) {
        // An opacity of 0 draws nothing, but the canvas is still restored below.
        if (opacity > 0) {
            render::LayerEffects effects;
            effects.opacity = opacity;
            // The layer covers the drawn bounds grown by one point on each side.
            drawInLayer(*this, context, insetBy(drawnBounds(), -1, -1), effects, false,
                        [&] { view_->draw(*this, context); });
        }
    } else {
        view_->draw(*this, context);
    }
    canvas.restore();
}

void Node::drawChildren(DrawContext& context) const {
    visitInDrawOrder([&context](const Node& child) { child.draw(context); });
    // Leaving children draw after the current ones, so they lie over them.
    for (const auto& child : leaving_) {
        child->draw(context);
    }
}

bool Node::hitTest(Point point, std::vector<Node*>& path) {
    return view_->hitTest(*this, point, path);
}

} // namespace platform::ui
