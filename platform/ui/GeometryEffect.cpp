#include "platform/ui/GeometryEffect.hpp"

#include "platform/ui/Modifier.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/Updater.hpp"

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
        node.setAnimatable(kEffectValues, values_, updater.transaction);
        ModifierImpl::update(node, updater);
    }
    std::optional<Transform> contentTransform(const Node& node) const override {
        const Rect f = node.presentedFrame();
        const Transform own = transform_(node.animatable(kEffectValues, values_), f.size);
        return Transform::translation(-f.minX(), -f.minY())
            .then(own)
            .then(Transform::translation(f.minX(), f.minY()));
    }
    const std::vector<double>& values() const { return values_; }

private:
    std::vector<double> values_;
    GeometryTransform transform_;
};

} // namespace

View geometryEffect(const View& content, std::vector<double> values, GeometryTransform transform) {
    return View(std::make_shared<const GeometryEffectImpl>(content, std::move(values),
                                                           std::move(transform)));
}

std::vector<double> presentedEffectValues(const Node& node) {
    const auto* effect = dynamic_cast<const GeometryEffectImpl*>(&node.view());
    return effect ? node.animatable(kEffectValues, effect->values()) : std::vector<double>{};
}

} // namespace platform::ui
