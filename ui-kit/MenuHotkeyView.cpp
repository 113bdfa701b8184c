/*
 * Draws two key caps in a row, one for the modifier symbols and one for the upper-cased key, above
 * a bold caption. The caps swap the default foreground and background colours so they stand out
 * from the menu around them.
 */
#include "ui-kit/MenuHotkeyView.hpp"

#include "foundation/UnicodeText.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui-kit/Palette.hpp"

namespace kelvara {

namespace ui = platform::ui;

namespace {

// Light text on a dark cap in the light appearance, the other way round in the dark.
View cap(const std::string& text) {
    // The minimum width keeps a single-character cap from getting narrower than 16 points.
    return ui::Text(text)
        .frame({.minWidth = MenuHotkeyView::kCapMinWidth})
        .padding(ui::Edge::vertical, 1)
        .padding(ui::Edge::horizontal, 3)
        .foregroundColor(defaultBG().primary)
        .background(defaultFG().primary)
        .clipShape(ui::RoundedRectangle(4, ui::CornerStyle::continuous))
        .shadow(ui::Color::black().opacity(0.2), 2, 0, 1);
}

} // namespace

std::string MenuHotkeyView::modifiersCapText() const {
    std::string text;
    // The symbols are joined with no separator, in the order the list gives them.
    for (const auto& symbol : symbolsOfList(modifiers.get())) {
        text += symbol;
    }
    return text;
}

std::string MenuHotkeyView::keyCapText() const {
    return uppercased(key.get());
}

View MenuHotkeyView::body(ui::Context&) const {
    return ui::VStack(
        {.spacing = 1},
        {ui::HStack({cap(modifiersCapText()).id("modifiers"), cap(keyCapText()).id("key")}),
         ui::Text("Show this menu").font(ui::Font::caption().bold())});
}

} // namespace kelvara
