/*
 * Implements the fixed natural size of the pop-up button and the drawing that puts the button into
 * the view tree: a translucent rounded bezel with the selected title laid out inside it.
 */
#include "ui-kit/PopUpButton.hpp"

#include "platform/graphics/Path.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/render/TextEngine.hpp"
#include "platform/ui/DrawContext.hpp"

#include <algorithm>

namespace kelvara {

platform::Size SizedPopUpButton::intrinsicContentSize() const {
    // With width 120 and height 22 the size is exactly 120×22; if either is missing, the AppKit
    // button measures itself.
    if (width && height) {
        return {*width, *height};
    }
    return platform::appkit::PopUpButton::intrinsicContentSize();
}

void PopUpButtonPlatformView::draw(platform::ui::DrawContext& context, const platform::Rect& frame,
                                   const platform::ui::EnvironmentValues& environment) const {
    const auto scheme = environment.colorScheme();
    platform::graphics::Path bezel;
    bezel.addRoundedRect(frame, 5, platform::graphics::CornerStyle::continuous);
    context.canvas.fill(bezel, platform::ui::Color::primary().opacity(0.1).resolve(scheme));
    const auto spec = button->titleSpec();
    // An empty first title run draws the bezel only.
    if (spec.runs.front().text.empty()) {
        return;
    }
    constexpr double inset = platform::appkit::PopUpButton::kTitleInset;
    auto& engine = platform::render::TextEngine::shared();
    // The text gets the frame width less one inset on each side, floored at 0 for a frame narrower
    // than two insets.
    const double room = std::max(frame.width() - 2 * inset, 0.0);
    const auto size = engine.measure(spec, room);
    // The title starts one inset from the left edge and is centred vertically: its top sits half
    // its measured height above the frame's middle.
    const platform::Rect rect{{frame.minX() + inset, frame.midY() - size.height / 2}, size};
    engine.draw(context.canvas.cairo(), spec, rect, platform::ui::Color::primary().resolve(scheme));
}

} // namespace kelvara
