/*
 * Wraps a node's drawing in a canvas layer, either a kept layer cached in the node's draw cache or
 * a fresh one. Both paths end with endLayer and the given effects.
 */
#include "platform/ui/LayerDrawing.hpp"

#include "platform/render/KeptLayer.hpp"

#include <memory>

namespace platform::ui {

void drawInLayer(const Node& node, DrawContext& context, const Rect& bounds,
                 const render::LayerEffects& effects, bool keep,
                 const std::function<void()>& content) {
    auto& canvas = context.canvas;
    const std::vector<Rect>* changed = context.changed;
    context.changed = nullptr;
    if (keep) {
        auto& kept = keptAs<std::shared_ptr<render::KeptLayer>>(node.drawCache);
        if (!kept) {
            kept = std::make_shared<render::KeptLayer>();
        }
        // An animating subtree gets no stamp. Otherwise the stamp is when something below the node
        // last changed.
        const auto stamp =
            node.animatesBelow() ? std::nullopt : std::optional<uint64_t>(node.changedBelowAt());
        // The content runs only when beginKeptLayer asks for new pixels, but endLayer runs on both
        // paths, so every begin is matched.
        if (canvas.beginKeptLayer(*kept, stamp, bounds, effects.adjustment)) {
            content();
        }
    } else {
        canvas.beginLayer(bounds);
        content();
    }
    canvas.endLayer(effects);
    context.changed = changed;
}

} // namespace platform::ui
