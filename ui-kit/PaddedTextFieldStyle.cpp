/*
 * Builds the padded text field: the plain field in a medium system font of the style's size,
 * padded on a rounded translucent fill with a faint shadow, wrapped in a shake effect driven by
 * the shake binding.
 */
#include "ui-kit/PaddedTextFieldStyle.hpp"

#include "platform/ui/Shape.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/ShakeEffect.hpp"

namespace kelvara {

namespace ui = platform::ui;

View PaddedTextFieldStyle::makeBody(const ui::TextFieldConfiguration& configuration,
                                    ui::Context& context) const {
    // The size is view state: a style made again with another size keeps the first one.
    const double size = context.state(size_).get();
    const bool shaking = shake_.get();
    // The configuration's field is the plain one: no border, no bezel.
    const View padded =
        configuration.field.font(ui::Font::system(size, ui::FontWeight::medium))
            .padding(ui::Edge::vertical, kVerticalPadding)
            .padding(ui::Edge::horizontal, kHorizontalPadding)
            .background(ui::RoundedRectangle(kCornerRadius, ui::CornerStyle::continuous)
                            .fill(Color::primary().opacity(0.1))
                            .shadow(palette::almostBlack().opacity(0.1), 3, 0, 2));
    // The offset is 2 while shake reads true and 0 otherwise; the animation keyed to that value
    // runs twice, autoreversing, at 1.5 speed, so each change swings out and back.
    return ShakeEffect(shaking ? 2.0 : 0.0)
        .apply(padded)
        .animation(ui::Animation::defaultAnimation().repeatCount(2, true).speed(1.5), shaking);
}

} // namespace kelvara
