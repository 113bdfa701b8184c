/*
 * Draws the error card: a title row with a close button above the message, inside a padded popover
 * on a brightened red background. Closing the card and its disappearance both write an empty
 * string into the bound message.
 */
#include "ui-kit/ErrorPopoverView.hpp"

#include "platform/ui/Controls.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/PopoverRoots.hpp"

#include <memory>

namespace kelvara {

namespace ui = platform::ui;

ui::View ErrorTextView::body(ui::Context& context) const {
    // The message is taken as view state, so the value of the first appearance is kept.
    const std::string message = context.state(error).get();
    return ui::Text(message)
        .font(ui::Font::system(16, ui::FontWeight::medium))
        .foregroundColor(Color::black())
        .frame({.width = 340, .alignment = ui::Alignment::topLeading()});
}

ui::View ErrorPopoverView::body(ui::Context&) const {
    // A copy of the binding, so the close and disappear closures can clear it after body returns.
    const auto message = error;
    // A circular FlatButton with a clear face, a black glyph and no shadow, so only the symbol
    // shows.
    const ui::View close = ui::Button(ui::Image::system("xmark.circle.fill")
                                          .font(ui::Font::system(18, ui::FontWeight::semibold)),
                                      [message] { message.set(""); })
                               .buttonStyle(std::make_shared<FlatButton>(
                                   FlatButton::Options{.color = Color::clear(),
                                                       .textColor = Color::black(),
                                                       .circle = true,
                                                       .radius = 8,
                                                       .shadowSize = 0}))
                               .id("close");
    // The title and the close button share a row, with the spacer pushing the button to the
    // trailing edge; the message sits below, aligned to the leading edge.
    const View content =
        ui::VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 10},
                   {ui::HStack({ui::Text("Error")
                                    .font(ui::Font::system(24, ui::FontWeight::heavy))
                                    .foregroundColor(Color::black())
                                    .padding(ui::Edge::trailing),
                                ui::Spacer(), close}),
                    View(ErrorTextView{error.get()}).id("message")});
    // The red is brightened by 0.4 to give the card's light background under the black text.
    return View(PaddedPopoverView(View(palette::red()).brightness(0.4), content))
        .onDisappear([message] { message.set(""); });
}

} // namespace kelvara
