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

void PanelWindow::show(std::optional<platform::Point> point, bool animate, bool activate,
                       std::optional<ScreenCorner> corner, std::optional<double> margin,
                       std::optional<double> marginHorizontal, ScreenPtr screen) {
    if (corner) {
        moveToScreen(screen, corner, margin, marginHorizontal, animate);
    } else if (point) {
        animatedChange(animate, [p = *point](WindowTarget& w) { w.setFrameOrigin(p); });
    } else {
        centerInPlace(animate);
    }
    wc()->showWindow();
    if (canBecomeKeyWindow()) {
        makeKeyAndOrderFront();
    }
    orderFrontRegardless();
    if (activate) {
        Application::shared().activate(true);
    }
}

} // namespace kelvara
