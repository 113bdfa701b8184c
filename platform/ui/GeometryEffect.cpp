/*
 * Builds two modifiers that keep a list of values in an animatable slot of their own node.
 * `update` hands the new values to the slot under the update's transaction, so an animated
 * transaction can move what the node shows toward them over time. `contentTransform` and `draw`
 * then read back the values shown at that moment. The geometry effect turns them into a transform
 * of its content about the frame's corner. The frames modifier also keeps the last target in
 * `node.data`, reports the shown values to its handler, and schedules one report for when an
 * animation ends.
 */
#include "platform/ui/GeometryEffect.hpp"

#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/Modifier.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/Updater.hpp"

#include <chrono>
#include <cmath>

namespace platform::ui {

namespace {

// Its own animatable slot: the modifier has a node of its own, so no other value shares it.
constexpr int kEffectValues = 40;

class GeometryEffectImpl final : public ModifierImpl {
public:
    GeometryEffectImpl(View content, std::vector<double> values, GeometryTransform transform)
        : ModifierImpl(std::move(content)), values_(std::move(values)),
          transform_(std::move(transform)) {}

    void update(Node& node, Updater& updater) const override {
        // The values and the transaction are stored before the content updates, so an animated
        // transaction can take the slot from what it shows now toward `values_`.
        node.setAnimatable(kEffectValues, values_, updater.transaction);
        ModifierImpl::update(node, updater);
    }
    std::optional<Transform> contentTransform(const Node& node) const override {
        const Rect f = node.presentedFrame();
        // While an animation runs these are the values shown at this moment, which can lie between
        // the old and the new targets.
        const Transform own = transform_(node.animatable(kEffectValues, values_), f.size);
        // The transform acts about the frame's top-left corner. With origin (100, 50) and a 2×
        // scale, the point (110, 60) moves to (10, 10), scales to (20, 20), then moves back to
        // (120, 70).
        return Transform::translation(-f.minX(), -f.minY())
            .then(own)
            .then(Transform::translation(f.minX(), f.minY()));
    }
    const std::vector<double>& values() const { return values_; }

private:
    std::vector<double> values_;
    GeometryTransform transform_;
};

// Its own slot as well: the observed value of `animationFrames`.
constexpr int kFrameValues = 41;

class AnimationFramesImpl final : public ModifierImpl {
public:
    AnimationFramesImpl(View content, std::vector<double> values, AnimationFrameHandler frame)
        : ModifierImpl(std::move(content)), values_(std::move(values)), frame_(std::move(frame)) {}

    void update(Node& node, Updater& updater) const override {
        // The target the node was last given: a change of it is what a frame reports.
        auto& target = keptAs<std::optional<std::vector<double>>>(node.data);
        // On the first update there is no stored target, so nothing counts as changed; the same
        // values given again are not a change either.
        const bool changed = target && *target != values_;
        target = values_;
        node.setAnimatable(kFrameValues, values_, updater.transaction);
        ModifierImpl::update(node, updater);
        if (!changed) {
            return;
        }
        // A shown value that already equals the target means the change took effect at once, so it
        // is reported now.
        if (shown(node) == values_) {
            frame_(values_);
        } else if (const auto& animation = updater.transaction.animation) {
            handFrameAtEnd(node, animation->totalDuration());
        }
    }
    void draw(const Node& node, DrawContext& context) const override {
        // A shown value that differs from the target means an animation is under way, so each
        // drawing reports it; the end is reported by `handFrameAtEnd`.
        if (const auto values = shown(node); values != values_) {
            frame_(values);
        }
        ModifierImpl::draw(node, context);
    }

private:
    std::vector<double> shown(const Node& node) const {
        return node.animatable(kFrameValues, values_);
    }
    // The value the node shows when the animation has settled, handed to the modifier the
    // node holds by then.
    static void handFrameAtEnd(const Node& node, double seconds) {
        // A duration that is not finite schedules no report at the end.
        if (!std::isfinite(seconds)) {
            return;
        }
        // The delay is rounded up to whole nanoseconds, plus one, so the task runs after the full
        // duration. For example, 0.25 s becomes 250000001 ns.
        runtime::MainExecutor::shared().scheduleAfter(
            std::chrono::nanoseconds(static_cast<int64_t>(std::ceil(seconds * 1e9)) + 1),
            [handle = node.handle()] {
                // A node that is gone, or that now holds some other view, gets no report.
                // Otherwise the modifier it holds at that time reports with its own handler.
                const auto held = handle.lock();
                const Node* n = held ? *held : nullptr;
                if (const auto* frames =
                        n ? dynamic_cast<const AnimationFramesImpl*>(&n->view()) : nullptr) {
                    frames->frame_(frames->shown(*n));
                }
            });
    }

    std::vector<double> values_;
    AnimationFrameHandler frame_;
};

} // namespace

View animationFrames(const View& content, std::vector<double> values, AnimationFrameHandler frame) {
    return View(
        std::make_shared<const AnimationFramesImpl>(content, std::move(values), std::move(frame)));
}

View geometryEffect(const View& content, std::vector<double> values, GeometryTransform transform) {
    return View(std::make_shared<const GeometryEffectImpl>(content, std::move(values),
                                                           std::move(transform)));
}

std::vector<double> presentedEffectValues(const Node& node) {
    // Any node whose view is not a geometry effect gets an empty list.
    const auto* effect = dynamic_cast<const GeometryEffectImpl*>(&node.view());
    return effect ? node.animatable(kEffectValues, effect->values()) : std::vector<double>{};
}

} // namespace platform::ui
