/*
 * Paints the system menu bar into a canvas: a translucent band over the bar's frame, then each
 * shown status item's symbol centred in its button window's frame. Colours follow whether the
 * system appearance is dark. Every frame is flipped by the primary screen's height into the
 * canvas's top-left space, and nothing is drawn when the bar reports no frame.
 */
#include "platform/render/MenuBarPicture.hpp"

#include "platform/appkit/StatusBar.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "platform/render/Symbols.hpp"

namespace platform::render {

namespace {

// Only these two appearance names count as dark; any other draws the light colours.
bool isDark() {
    const auto name = appkit::WindowServer::shared().systemAppearance().name;
    return name == appkit::Appearance::darkAqua || name == appkit::Appearance::vibrantDark;
}

} // namespace

void drawMenuBar(Canvas& canvas, double primaryHeight) {
    auto& bar = appkit::StatusBar::system();
    const auto frame = bar.menuBarFrame();
    if (!frame) {
        return;
    }
    const bool dark = isDark();
    ui::Path area;
    area.addRect(flipped(*frame, primaryHeight));
    canvas.fill(area, dark ? ui::RGBA{0.12, 0.12, 0.12, 0.85} : ui::RGBA{0.96, 0.96, 0.96, 0.85});
    const ui::RGBA ink = dark ? ui::RGBA{1, 1, 1, 1} : ui::RGBA{0, 0, 0, 0.85};
    for (const auto& item : bar.items()) {
        const auto& image = item->button()->image();
        const auto window = item->button()->window();
        if (!item->isVisible() || !image || !window->isVisible()) {
            continue;
        }
        const ui::Rect slot = flipped(window->frame(), primaryHeight);
        // Centred in the slot: a slot from x 100 to 122 with a 16-wide image puts the icon at 111
        // - 8 = 103.
        const ui::Rect icon = ui::Rect::make(slot.midX() - image->size.width / 2,
                                             slot.midY() - image->size.height / 2,
                                             image->size.width, image->size.height);
        // Template images take the appearance's ink; others are drawn in opaque black.
        Symbols::draw(canvas, image->symbol, icon, image->isTemplate ? ink : ui::RGBA{0, 0, 0, 1},
                      ui::FontWeight::regular);
    }
}

} // namespace platform::render
