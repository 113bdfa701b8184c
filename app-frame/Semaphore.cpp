/*
 * Draws the title-bar buttons the header describes. A red circle carries a cross glyph whose
 * opacity follows a hover state seeded from xVisible, and it sits inside a plain button that
 * closes the status-bar panel. Two gray dots follow it, and the whole row is pulled 8 points up
 * and 8 points left.
 */
#include "app-frame/Semaphore.hpp"

#include "app-frame/KelvaraAppDelegate.hpp"
#include "app-frame/StatusBarController.hpp"
#include "platform/ui/Controls.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui-kit/Palette.hpp"

namespace kelvara {

using namespace platform::ui;

namespace {

// Does nothing when there is no current app delegate or it has no status bar, so the close button
// is then inert.
void closePanel() {
    if (auto delegate = currentAppDelegate(); delegate && delegate->statusBar) {
        delegate->statusBar->hidePopover();
    }
}

View grayDot() {
    return Circle()
        .fill(Color::grayColor().opacity(0.3))
        .frame(Semaphore::kDotSize, Semaphore::kDotSize);
}

} // namespace

View Semaphore::body(Context& context) const {
    const auto hovering = context.state(xVisible);
    const View label = ZStack({
        Circle().fill(palette::red()).frame(kDotSize, kDotSize),
        Image::system("xmark")
            .font(Font::system(8, FontWeight::bold))
            .foregroundColor(Color::black().opacity(0.8))
            .opacity(hovering.get() ? 1 : 0),
    });
    const View close =
        Button(label, closePanel)
            .buttonStyle(plainButtonStyle())
            .onHover([hovering](bool inside) {
                // The hover state changes inside a 0.15 s ease-out animation, so the cross fades
                // in and out instead of switching.
                withAnimation(Animation::easeOut(0.15), [&] { hovering.set(inside); });
            })
            .id("close");
    return HStack({close, grayDot(), grayDot()})
        .padding(Edge::leading, -8)
        .padding(Edge::top, -8)
        .focusable(false);
}

} // namespace kelvara
