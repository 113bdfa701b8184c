/*
 * Builds the outline button's look: the label in the style's font and colour inside a stroked
 * rounded rectangle, with a colour multiply and a scale kept as view state that the hover callback
 * animates.
 */
#include "ui-kit/OutlineButton.hpp"

#include "platform/ui/Shape.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui-kit/HoverWhileEnabled.hpp"

namespace kelvara {

namespace ui = platform::ui;

View OutlineButton::makeBody(const ui::ButtonConfiguration& configuration,
                             ui::Context& context) const {
    const bool enabled = context.isEnabled();
    // Options are read through view state, so the values the button first appeared with stay;
    // multiplyColor and scale are cells that the hover callback writes.
    const Color color = context.state(options_.color);
    const Color hoverColor = context.state(options_.hoverColor);
    const auto multiplyColor = context.state(options_.multiplyColor);
    const auto scale = context.state(options_.scale);
    const ui::Font font = context.state(options_.font);
    // Sets tint and size inside one ease-out transaction, so both change together.
    const auto settle = [multiplyColor, scale](Color tint, double size) {
        ui::withAnimation(ui::Animation::easeOut(0.2), [&] {
            multiplyColor.set(tint);
            scale.set(size);
        });
    };
    // The content shape makes the whole padded rectangle, not only the glyphs and stroke, take the
    // pointer.
    const View face =
        configuration.label.font(font)
            .foregroundColor(color)
            .padding(ui::Edge::vertical, 2)
            .padding(ui::Edge::horizontal, 8)
            .background(ui::RoundedRectangle(8, ui::CornerStyle::continuous).stroke(color, 2))
            .scaleEffect(scale.get())
            .colorMultiply(multiplyColor.get())
            .contentShape(ui::Rectangle());
    // Leaving multiplies by white, which changes no colour, and returns to scale 1.
    return hoverWhileEnabled(face, enabled, [settle, hoverColor](bool inside) {
        settle(inside ? hoverColor : Color::white(), inside ? kHoverScale : 1);
    });
}

} // namespace kelvara
