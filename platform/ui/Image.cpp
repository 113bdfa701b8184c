/*
 * Builds a named symbol as a view. Image keeps the name and the resizable flag and passes them to
 * a private SymbolImpl, which the layout and drawing passes call. Its size is the symbol's
 * intrinsic size at the environment's font size times the image scale factor, and a resizable
 * symbol takes whatever proposed lengths it is given. Drawing goes through drawInLayer with keep
 * set, so the strokes are drawn into a layer kept on the node.
 */
#include "platform/ui/Image.hpp"

#include "platform/render/Canvas.hpp"
#include "platform/render/Symbols.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/LayerDrawing.hpp"
#include "platform/ui/Node.hpp"

namespace platform::ui {

namespace {

// Turns the environment's image scale into a multiplier on the font size. For example, large with
// a 13-point font asks for the symbol at 16.9 points. Any value outside the three cases falls
// through to 1.0.
double scaleFactor(ImageScale scale) {
    switch (scale) {
    case ImageScale::small:
        return 0.8;
    case ImageScale::medium:
        return 1.0;
    case ImageScale::large:
        return 1.3;
    }
    return 1.0;
}

class SymbolImpl final : public ViewImpl {
public:
    SymbolImpl(std::string name, bool resizable) : name_(std::move(name)), resizable_(resizable) {}

    bool equals(const ViewImpl& o) const override {
        const auto& other = static_cast<const SymbolImpl&>(o);
        return name_ == other.name_ && resizable_ == other.resizable_;
    }
    // A changed environment may change the colour, size or weight of the strokes, so the symbol is
    // redrawn whenever the environment changed.
    bool drawsLike(const ViewImpl& previous, bool environmentChanged) const override {
        return !environmentChanged && equals(previous);
    }
    // Strokes along the edges of the frame reach half their width beyond it.
    std::optional<double> paintedMargin(const Node&) const override { return kMargin; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override {
        const auto& env = node.environment();
        const Size intrinsic = render::Symbols::intrinsicSize(
            name_, env.fontOrBody().size * scaleFactor(env.imageScale));
        if (!resizable_) {
            return intrinsic;
        }
        // Proposed lengths win, and only unspecified ones fall back to the intrinsic size. For
        // example, a proposal of (40, none) with an intrinsic size of (16, 14) gives (40, 14).
        return proposal.replacingUnspecified(intrinsic);
    }
    void place(Node& node, Rect frame) const override { node.setFrame(frame); }
    // Drawn once into a layer kept with the node: a symbol's many strokes cost more than
    // putting its pixels down again while it does not change (a row redrawn around it).
    void draw(const Node& node, DrawContext& context) const override {
        const auto& env = node.environment();
        const Rect frame = node.presentedFrame();
        // Negative insets grow the frame by kMargin plus one point on every side, so the strokes'
        // overhang beyond the frame stays inside the layer.
        drawInLayer(node, context, insetBy(frame, -kMargin - 1, -kMargin - 1), {}, true, [&] {
            render::Symbols::draw(context.canvas, name_, frame,
                                  env.foreground().resolve(env.appearance),
                                  env.fontOrBody().weight);
        });
    }
    bool hitTest(Node& node, Point point, std::vector<Node*>& path) const override {
        return node.hitWithinFrame(point, path);
    }

private:
    static constexpr double kMargin = 2;
    std::string name_;
    bool resizable_;
};

} // namespace

Image::Image(std::string name, bool resizable)
    : View(std::make_shared<const SymbolImpl>(name, resizable)), name_(std::move(name)),
      resizable_(resizable) {}

Image Image::system(std::string name) {
    return Image(std::move(name), false);
}

Image Image::resizable() const {
    return Image(name_, true);
}

} // namespace platform::ui
