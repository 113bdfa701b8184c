/*
 * Bridges the platform's material view into the declarative UI: body packs the blur's four
 * settings into a Representable, whose coordinator makes the view once, and each update copies the
 * settings onto that same view.
 */
#include "foundation/VisualEffectBlur.hpp"

namespace kelvara {

VisualEffectBlur::Coordinator::Coordinator()
    : visualEffectView(std::make_shared<platform::ui::VisualEffectView>()) {
    // This mode holds only until the first updateView writes blendingMode over it.
    visualEffectView->setBlendingMode(BlendingMode::withinWindow);
}

std::shared_ptr<VisualEffectBlur::Coordinator>
VisualEffectBlur::Representable::makeCoordinator() const {
    return std::make_shared<Coordinator>();
}

std::shared_ptr<platform::ui::PlatformView>
VisualEffectBlur::Representable::makeView(Coordinator& coordinator) const {
    return coordinator.visualEffectView;
}

void VisualEffectBlur::Representable::updateView(platform::ui::PlatformView&,
                                                 Coordinator& coordinator) const {
    auto& view = *coordinator.visualEffectView;
    view.setMaterial(static_cast<int>(material));
    view.setBlendingMode(blendingMode);
    view.setState(state);
    view.setAppearance(appearance ? std::optional<std::string>(appearance->name) : std::nullopt);
}

platform::ui::View VisualEffectBlur::body(platform::ui::Context&) const {
    // The blur is purely decorative, so it is kept out of the accessibility tree.
    return platform::ui::Representable(Representable{material, blendingMode, state, appearance})
        .accessibilityHidden(true);
}

} // namespace kelvara
