/*
 * Builds and shows floating panels. `create` wraps the view in a hosting controller, keeps the
 * screen and corner for later placement and sets the window up as a panel. `show` positions it by
 * corner, by point or centred where it is, then shows it and brings it forward.
 */
#include "foundation/PanelWindow.hpp"

#include "foundation/ViewHelpers.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/ui/HostingView.hpp"

namespace kelvara {

using namespace platform::appkit;

std::shared_ptr<PanelWindow> PanelWindow::create(platform::ui::View hostedView, ScreenPtr screen,
                                                 std::optional<ScreenCorner> corner,
                                                 std::optional<uint64_t> styleMask,
                                                 std::optional<uint64_t> collectionBehavior) {
    auto window = std::make_shared<PanelWindow>(
        platform::Rect{},
        StyleMask::titled | StyleMask::closable | StyleMask::miniaturizable | StyleMask::resizable);
    window->setContentViewController(
        std::make_shared<platform::ui::HostingController>(std::move(hostedView)));
    // Kept on the window so later placement knows which screen and corner to use.
    window->screenPlacement = std::move(screen);
    window->screenCorner = corner;
    window->setLevel(WindowLevel::floating);
    window->makeClearPopover();
    window->setStyleMask(styleMask.value_or(StyleMask::fullSizeContentView));
    if (collectionBehavior) {
        window->setCollectionBehavior(*collectionBehavior);
    }
    window->setHidesOnDeactivate(false);
    window->setMovableByWindowBackground(true);
    window->setBecomesKeyOnlyIfNeeded(true);
    return window;
}

void PanelWindow::show(const PanelShowOptions& options) {
    if (options.corner) {
        moveToScreen(options.screen, options.corner, options.margin, options.marginHorizontal,
                     options.animate);
    } else if (options.point) {
        // Only the origin moves; the size stays as it is.
        animatedChange(options.animate,
                       [p = *options.point](WindowTarget& w) { w.setFrameOrigin(p); });
    } else {
        centerInPlace(options.animate);
    }
    wc()->showWindow();
    // A panel that cannot become key is still ordered front on the next line.
    if (canBecomeKeyWindow()) {
        makeKeyAndOrderFront();
    }
    // Orders the panel front even when the application is not active.
    orderFrontRegardless();
    if (options.activate) {
        Application::shared().activate(true);
    }
}

} // namespace kelvara
