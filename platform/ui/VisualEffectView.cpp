/*
 * Draws a visual-effect material: a tint chosen by material number and appearance, laid over the
 * window backdrop and a blur of what lies behind while the view is active. The blur is kept per
 * node in a KeptLayer held in the node's draw cache and is stamped with the node's drawing change
 * count unless something below it animates. readsBehind tells how far outside its frame the effect
 * reads, and nothing when it is inactive.
 */
#include "platform/ui/VisualEffectView.hpp"

#include "platform/render/Canvas.hpp"
#include "platform/render/KeptLayer.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Node.hpp"

#include <memory>

namespace platform::ui {

RGBA VisualEffectView::tint(int material, std::string_view appearanceName) {
    // Only the appearance's colour scheme matters; the materials with fixed colours ignore it.
    const bool dark = colorSchemeOf(appearanceName) == ColorScheme::dark;
    switch (material) {
    case 2: // dark
        return {0.12, 0.12, 0.12, 0.75};
    case 1: // light
        return {0.97, 0.97, 0.97, 0.75};
    case 13: // HUD window
        return dark ? RGBA{0.11, 0.11, 0.12, 0.72} : RGBA{0.92, 0.92, 0.93, 0.72};
    case 5: // menu
    case 6: // popover
        return dark ? RGBA{0.16, 0.16, 0.17, 0.8} : RGBA{0.96, 0.96, 0.96, 0.8};
    // Every other material number takes this generic tint.
    default:
        return dark ? RGBA{0.14, 0.14, 0.15, 0.7} : RGBA{0.94, 0.94, 0.95, 0.7};
    }
}

std::optional<double> VisualEffectView::readsBehind() const {
    if (state_ == State::inactive) {
        return std::nullopt;
    }
    // The blur's deviation is half of kBlurRadius, so it reaches 1.5 × kBlurRadius + 1 points out;
    // a radius of 20 would give 31.
    return 3 * kBlurRadius * 0.5 + 1; // three deviations of the blur, and a pixel
}

// The blur of what lies behind, kept with the node between frames: the node's change count
// moves whenever what lies under it does (the backdrop, what is drawn before it).
void VisualEffectView::blurBehind(DrawContext& context, const Rect& frame) {
    render::KeptLayer* kept = nullptr;
    std::optional<uint64_t> stamp;
    // Outside a node's drawing neither a kept layer nor a stamp is passed.
    if (const Node* node = context.drawing) {
        // Created on the node's first draw and reused by its later frames.
        auto& held = keptAs<std::shared_ptr<render::KeptLayer>>(node->drawCache);
        if (!held) {
            held = std::make_shared<render::KeptLayer>();
        }
        kept = held.get();
        // While something below animates no stamp is passed; otherwise the node's change count
        // stands for what lies under it.
        if (!node->animatesBelow()) {
            stamp = node->drawingChangedAt();
        }
    }
    context.canvas.blurBehind(frame, kBlurRadius * 0.5, kept, stamp);
}

void VisualEffectView::draw(DrawContext& context, const Rect& frame,
                            const EnvironmentValues& environment) const {
    auto& canvas = context.canvas;
    // The view's own appearance wins over the environment's.
    const std::string& appearance = appearance_ ? *appearance_ : environment.appearance;
    canvas.save();
    Path area;
    area.addRect(frame);
    // Clipped to the frame, so the backdrop image and the fill stay inside it.
    canvas.clip(area);
    RGBA color = tint(material_, appearance);
    if (state_ == State::inactive) {
        // Inactive: no backdrop or blur, and the tint is made 0.2 more opaque, capped at 1; 0.7
        // becomes 0.9, 0.9 becomes 1.
        color.alpha = std::min(1.0, color.alpha + 0.2);
    } else {
        // The backdrop is painted shifted by its origin so its pixels line up with host
        // coordinates, and the context records that this frame read it.
        if (blendingMode_ == BlendingMode::behindWindow && context.backdrop) {
            const Size s = context.backdrop->size();
            canvas.paintImage(*context.backdrop,
                              Rect{{-context.backdropOrigin.x, -context.backdropOrigin.y}, s});
            context.backdropRead = true;
        }
        blurBehind(context, frame);
    }
    // The tint is filled last, over the backdrop and the blur.
    canvas.fill(area, color);
    canvas.restore();
}

} // namespace platform::ui
