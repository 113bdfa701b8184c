#include "platform/render/Canvas.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/LayerDrawing.hpp"
#include "platform/ui/Modifier.hpp"
#include "platform/ui/SafeValues.hpp"
#include "platform/ui/Shape.hpp"

namespace platform::ui {

namespace {

// A modifier whose content is drawn into a layer and put down with effects. Its numbers
// animate with the transaction that changed them.
class LayerEffectImpl final : public ModifierImpl {
public:
    enum class Kind { opacity, brightness, contrast, saturation, multiply, blend, shadow };

    LayerEffectImpl(View content, Kind kind, std::vector<double> values, Color color = {},
                    BlendMode blend = BlendMode::normal)
        : ModifierImpl(std::move(content)), kind_(kind), values_(std::move(values)),
          color_(std::move(color)), blend_(blend) {}

    void update(Node& node, Updater& updater) const override {
        node.setAnimatable(AnimatableId::effect, target(node), updater.transaction);
        ModifierImpl::update(node, updater);
    }
    // It lays out as its content does, whatever its value.
    bool laysOutLike(const ViewImpl&) const override { return true; }

    void draw(const Node& node, DrawContext& context) const override {
        const auto v = node.animatable(AnimatableId::effect, target(node));
        render::LayerEffects effects;
        switch (kind_) {
        case Kind::opacity:
            if (v[0] <= 0)
                return;
            if (v[0] >= 1) {
                node.drawChildren(context);
                return;
            }
            effects.opacity = v[0];
            break;
        case Kind::brightness:
            effects.adjustment.brightness = v[0];
            break;
        case Kind::contrast:
            effects.adjustment.contrast = v[0];
            break;
        case Kind::saturation:
            effects.adjustment.saturation = v[0];
            break;
        case Kind::multiply:
            effects.adjustment.multiply = {v[0], v[1], v[2], v[3]};
            break;
        case Kind::blend:
            effects.blendMode = blend_;
            break;
        case Kind::shadow:
            effects.shadow = render::Shadow{{v[0], v[1], v[2], v[3]}, v[4], v[5], v[6]};
            break;
        }
        if (kind_ != Kind::blend && kind_ != Kind::shadow && kind_ != Kind::opacity &&
            effects.adjustment.isIdentity()) {
            node.drawChildren(context);
            return;
        }
        const double margin = layerMargin(v);
        drawInLayer(node, context, insetBy(node.drawnBounds(), -margin, -margin), effects, true,
                    [&] { node.drawChildren(context); });
    }

    bool drawsLike(const ViewImpl& previous, bool) const override {
        const auto& other = static_cast<const LayerEffectImpl&>(previous);
        return kind_ == other.kind_ && blend_ == other.blend_;
    }
    bool blendsWithWhatIsBelow(const Node&) const override {
        return kind_ == Kind::blend && blend_ != BlendMode::normal;
    }
    // Colour, opacity and blending act on each pixel of the content alone, wherever its layer
    // lies: a change of the frame changes nothing by itself. A shadow's blur at half
    // resolution follows where its layer begins.
    std::optional<std::vector<Rect>> frameChangeArea(const Node&, const Rect&,
                                                     const Rect&) const override {
        return kind_ == Kind::shadow ? std::nullopt : onlyContentDrawn();
    }
    // The layer's margin, and a shadow's offset beyond it.
    double effectSpread(const Node& node) const override {
        if (kind_ != Kind::shadow) {
            return 0;
        }
        const auto v = node.animatable(AnimatableId::effect, target(node));
        return layerMargin(v) + std::max(std::abs(v[5]), std::abs(v[6]));
    }

    bool hitTest(Node& node, Point point, std::vector<Node*>& path) const override {
        if (kind_ == Kind::opacity && values_[0] <= 0) {
            return false;
        }
        return ModifierImpl::hitTest(node, point, path);
    }

private:
    // A pixel's margin keeps antialiased edges whole; a shadow's blur needs room to spread.
    double layerMargin(const std::vector<double>& v) const {
        return kind_ == Kind::shadow ? 1 + 2 * v[4] : 1;
    }

    std::vector<double> target(const Node& node) const {
        const auto& appearance = node.environment().appearance;
        if (kind_ == Kind::multiply || kind_ == Kind::shadow) {
            const RGBA c = color_.resolve(appearance);
            std::vector<double> v{c.red, c.green, c.blue, c.alpha};
            v.insert(v.end(), values_.begin(), values_.end());
            return v;
        }
        return values_;
    }

    Kind kind_;
    std::vector<double> values_;
    Color color_;
    BlendMode blend_;
};

class ClipImpl final : public ModifierImpl {
public:
    ClipImpl(View content, Shape shape, bool evenOdd)
        : ModifierImpl(std::move(content)), shape_(std::move(shape)), evenOdd_(evenOdd) {}
    // It lays out as its content does, whatever its value.
    bool laysOutLike(const ViewImpl&) const override { return true; }

    void update(Node& node, Updater& updater) const override {
        if (shape_.fixedPath()) {
            node.setAnimatable(AnimatableId::shape, shape_.fixedPath()->coordinates(),
                               updater.transaction);
        }
        ModifierImpl::update(node, updater);
    }

    void draw(const Node& node, DrawContext& context) const override {
        const Path path = currentPath(node);
        // An outline is a stroke's coverage; a clip drawn whole is a layer put down through the
        // shape's coverage, which stays rasterised while the shape and its place do (clipped
        // instead, every fill inside would rasterise the shape again). Drawn in parts, or over
        // a material or a blend that reads what lies behind the clip, which a layer would not
        // hold, it clips.
        if (shape_.outline() || (!context.changed && !node.readsItsTargetBelow())) {
            drawThroughCoverage(node, context, path);
            return;
        }
        auto& canvas = context.canvas;
        canvas.save();
        canvas.clip(path, evenOdd_);
        node.drawChildren(context);
        canvas.restore();
    }

    std::optional<Rect> drawingClip(const Node& node) const override {
        if (shape_.outline()) {
            return std::nullopt; // the outline's stroke reaches past the shape
        }
        return currentPath(node).boundingRect();
    }

    bool drawsLike(const ViewImpl& previous, bool) const override {
        const auto& other = static_cast<const ClipImpl&>(previous);
        return evenOdd_ == other.evenOdd_ && shape_.sameShape(other.shape_);
    }

private:
    void drawThroughCoverage(const Node& node, DrawContext& context, const Path& path) const {
        render::LayerEffects effects;
        effects.maskPath = path;
        effects.maskEvenOdd = evenOdd_;
        Rect bounds = insetBy(node.drawnBounds(), -1, -1);
        if (const StrokeStyle* outline = shape_.outline()) {
            effects.maskStroke = *outline;
        } else {
            bounds = graphics::intersectionOf(insetBy(path.boundingRect(), -1, -1), bounds);
        }
        drawInLayer(node, context, bounds, effects, true, [&] { node.drawChildren(context); });
    }

    Path currentPath(const Node& node) const {
        const Rect frame = node.presentedFrame();
        if (!shape_.fixedPath()) {
            return shape_.path(frame);
        }
        const Path& fixed = *shape_.fixedPath();
        const Path animated =
            fixed.withCoordinates(node.animatable(AnimatableId::shape, fixed.coordinates()));
        return animated.applying(Transform::translation(frame.minX(), frame.minY()));
    }

    Shape shape_;
    bool evenOdd_;
};

View layerEffect(const View& content, LayerEffectImpl::Kind kind, std::vector<double> values,
                 Color color = {}, BlendMode blend = BlendMode::normal) {
    return View(std::make_shared<const LayerEffectImpl>(content, kind, std::move(values),
                                                        std::move(color), blend));
}

} // namespace

View View::opacity(double value) const {
    return layerEffect(*this, LayerEffectImpl::Kind::opacity, {safeOpacity(value)});
}
View View::brightness(double amount) const {
    return layerEffect(*this, LayerEffectImpl::Kind::brightness, {amount});
}
View View::contrast(double amount) const {
    return layerEffect(*this, LayerEffectImpl::Kind::contrast, {amount});
}
View View::saturation(double amount) const {
    return layerEffect(*this, LayerEffectImpl::Kind::saturation, {amount});
}
View View::colorMultiply(const Color& color) const {
    return layerEffect(*this, LayerEffectImpl::Kind::multiply, {}, color);
}
View View::blendMode(BlendMode mode) const {
    return layerEffect(*this, LayerEffectImpl::Kind::blend, {}, {}, mode);
}
View View::shadow(const Color& color, double radius, double x, double y) const {
    return layerEffect(*this, LayerEffectImpl::Kind::shadow, {radius, x, y}, color);
}
View View::clipShape(const Shape& shape, bool evenOdd) const {
    return View(std::make_shared<const ClipImpl>(*this, shape, evenOdd));
}
View View::clipped() const {
    return clipShape(Rectangle());
}
View View::cornerRadius(double radius) const {
    return clipShape(RoundedRectangle(radius));
}

} // namespace platform::ui
