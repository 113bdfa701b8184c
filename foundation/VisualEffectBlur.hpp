#pragma once

#include "platform/appkit/Appearance.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/PlatformView.hpp"
#include "platform/ui/VisualEffectView.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvara {

// The platform's translucent material as a declarative view, for backgrounds.
struct VisualEffectBlur {
    using Material = int64_t;
    using BlendingMode = platform::ui::VisualEffectView::BlendingMode;
    using State = platform::ui::VisualEffectView::State;

    Material material = 0;
    BlendingMode blendingMode = BlendingMode::behindWindow;
    State state = State::followsWindowActiveState;
    std::optional<platform::appkit::Appearance> appearance; // absent: the window's

    // Owns the one material view for the bridge's lifetime.
    struct Coordinator {
        Coordinator();
        std::shared_ptr<platform::ui::VisualEffectView> visualEffectView;
    };

    // The bridge to the material view: made once, then every update writes all four values,
    // in the order material, blending mode, state, appearance.
    struct Representable {
        using Coordinator = VisualEffectBlur::Coordinator;
        Material material;
        BlendingMode blendingMode;
        State state;
        std::optional<platform::appkit::Appearance> appearance;

        std::shared_ptr<Coordinator> makeCoordinator() const;
        std::shared_ptr<platform::ui::PlatformView> makeView(Coordinator& coordinator) const;
        void updateView(platform::ui::PlatformView& view, Coordinator& coordinator) const;
    };

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace kelvara
