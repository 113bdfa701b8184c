/*
 * Draws a small rounded caption while its flag is set and lays it over another view.
 * `HelpTag::body` returns nothing while hidden and otherwise wraps the text in a `RoundBG`.
 * `helpTag` attaches that view as an overlay at the alignment.
 */
#include "ui-kit/HelpTag.hpp"

#include "platform/ui/Text.hpp"
#include "ui-kit/LayoutHelpers.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/RoundBG.hpp"

namespace kelvara {

namespace ui = platform::ui;

// Reads the flag each time the body is built, so the tag appears or vanishes as the binding
// changes.
ui::View HelpTag::body(ui::Context&) const {
    if (!isPresented.get()) {
        return ui::View();
    }
    const ui::View caption = ui::Text(text).font(roundedSystem(9, ui::FontWeight::medium));
    // `fixedSize` holds the caption at its ideal one-line size. The offset moves the tag only
    // where it is drawn, without changing its layout. A z-index of 100 draws it above its
    // siblings.
    return RoundBG{.radius = 4,
                   .verticalPadding = 2.5,
                   .horizontalPadding = 5.5,
                   .color = ui::Binding<ui::Color>::constant(palette::whiteBlack()),
                   .shadowSize = 0,
                   .noFG = false}
        .apply(caption)
        .fixedSize()
        .offset(offset.width, offset.height)
        .zIndex(100);
}

ui::View helpTag(const ui::View& view, ui::Binding<bool> isPresented, ui::Alignment alignment,
                 const std::string& text, platform::Size offset) {
    // As an overlay the tag is sized against the view but never changes the view's own layout.
    return view.overlay(ui::View(HelpTag{std::move(isPresented), text, offset}), alignment);
}

} // namespace kelvara
