#include "platform/render/Canvas.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/Transition.hpp"

namespace platform::ui {

void Node::draw(DrawContext& context) const {
    const double progress = animatable(AnimatableId::transition, {1})[0];
    if (progress >= 1) {
        view_->draw(*this, context);
        return;
    }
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
        if (opacity > 0) {
            canvas.beginLayer(insetBy(drawnBounds(), -1, -1));
            view_->draw(*this, context);
            render::LayerEffects effects;
            effects.opacity = opacity;
            canvas.endLayer(effects);
        }
    } else {
        view_->draw(*this, context);
    }
    canvas.restore();
}

void Node::drawChildren(DrawContext& context) const {
    for (const Node* child : drawOrder()) {
        child->draw(context);
    }
    for (const auto& child : leaving_) {
        child->draw(context);
    }
}

bool Node::hitTest(Point point, std::vector<Node*>& path) {
    return view_->hitTest(*this, point, path);
}

} // namespace platform::ui
