/*
 * Builds a plus button over a minus button, each a square FlatButton with the side of size, on a
 * rounded background two sides tall. Every option is seeded into view state on first appearance,
 * so later changes to them are ignored. A shared state cell records which button the pointer last
 * entered, and that button is raised above the other. A click passes its direction to the stored
 * handler.
 */
#include "ui-kit/UpDownButtons.hpp"

#include "platform/ui/Controls.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/Palette.hpp"

#include <memory>

namespace kelvara {

namespace ui = platform::ui;
using Direction = UpDownButtons::ButtonDirection;

View UpDownButtons::body(ui::Context& context) const {
    const double r = context.state(radius);
    const double side = context.state(size);
    // An empty colour falls back to the accent, and the same fill is used for both the background
    // and the buttons.
    const Color fill = context.state(color).get().value_or(accent());
    const Color symbolColor = context.state(textColor);
    const auto press = context.state(onPress).get();
    // The button under the pointer draws over the other; the lower one at first.
    const auto upOnTop = context.state(false);

    const auto button = [&](const char* symbol, Direction direction, const char* id) {
        const bool up = direction == Direction::up;
        // The symbol font is a third of the side, in black weight, so 80 gives about 26.7.
        return ui::Button(ui::Image::system(symbol).font(
                              ui::Font::system(side / 3, ui::FontWeight::black)),
                          [press, direction] {
                              // With no handler set, the click does nothing.
                              if (press) {
                                  press(direction);
                              }
                          })
            .buttonStyle(std::make_shared<FlatButton>(FlatButton::Options{.color = fill,
                                                                          .textColor = symbolColor,
                                                                          .width = side,
                                                                          .height = side,
                                                                          .radius = r}))
            .zIndex(upOnTop.get() == up ? 2 : 1)
            .onHover([upOnTop, up](bool inside) {
                // Leaving a button changes nothing, so the last button entered stays on top.
                if (inside) {
                    upOnTop.set(up);
                }
            })
            .id(id);
    };
    // With spacing 0, the two squares exactly cover the background, for example two 80 × 80
    // buttons on an 80 × 160 rectangle.
    return ui::ZStack({ui::RoundedRectangle(r, ui::CornerStyle::continuous)
                           .fill(fill)
                           .frame(side, 2 * side)
                           .zIndex(0),
                       ui::VStack({.spacing = 0}, {button("plus", Direction::up, "up"),
                                                   button("minus", Direction::down, "down")})});
}

} // namespace kelvara
