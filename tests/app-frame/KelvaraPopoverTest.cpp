/*
 * Tests the popover, which hangs either from the status-bar button or from a small invisible
 * anchor window that it owns. Each test builds one on top of FrameTest's launched delegate and
 * 1440 x 900 screen, tied to that delegate's status-bar controller and given 200 x 120 content.
 * show(false) uses the button, show(true) uses the anchor window, and show() with no argument lets
 * the stored hide-icon setting choose. show(point, edge) moves the anchor window to a point, or
 * centres it when there is none. The popover is closed before the fixture's own teardown lets go
 * of the delegate.
 */
#include "app-frame/KelvaraPopover.hpp"

#include "platform/appkit/Screen.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "tests/app-frame/FrameFixture.hpp"

#include <algorithm>

namespace kelvara::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::appkit::RectEdge;

class KelvaraPopoverTest : public FrameTest {
protected:
    std::shared_ptr<KelvaraPopover> popover;

    void SetUp() override {
        FrameTest::SetUp();
        launch();
        popover = std::make_shared<KelvaraPopover>(delegate->statusBar);
        popover->setContentSize({200, 120});
    }
    void TearDown() override {
        popover->close();
        FrameTest::TearDown();
    }

    // A window counts as on screen only when its number appears in the window server's list, which
    // is a separate check from isVisible.
    static bool onScreen(const platform::appkit::Window& window) {
        auto list = platform::appkit::WindowServer::shared().windowList();
        return std::ranges::find(list, window.windowNumber()) != list.end();
    }
};

TEST_F(KelvaraPopoverTest, TheAnchorWindowIsInvisibleToClicksAndCapture) {
    // The anchor's configuration is compared as raw values, which are taken as they stand.
    const auto& anchor = *popover->mockWindow;
    EXPECT_EQ(anchor.frame(), Rect::make(0, 0, 2, 2));
    EXPECT_EQ(anchor.contentView(), popover->mockView);
    EXPECT_EQ(anchor.styleMask(), 0x8000u);
    EXPECT_EQ(anchor.level(), 25);
    EXPECT_EQ(anchor.collectionBehavior(), 0x1051u);
    EXPECT_EQ(anchor.sharingType(), platform::appkit::SharingType::none);
    EXPECT_TRUE(anchor.ignoresMouseEvents());
    EXPECT_FALSE(anchor.isOpaque());
    EXPECT_FALSE(anchor.hasShadow());
    EXPECT_FALSE(anchor.hidesOnDeactivate());
    EXPECT_EQ(anchor.accessibilityRole(), "AXMenuBarItem");
    EXPECT_EQ(popover->mockWindowController->window(), popover->mockWindow);

    popover->show(true);
    ASSERT_TRUE(onScreen(anchor));
    desktop.movePointer({anchor.frame().midX(), anchor.frame().midY()});
    // click returns the number of the window that took the click, if any; because the anchor
    // ignores mouse events, the click must land somewhere else.
    EXPECT_NE(desktop.click(), std::optional<int>(anchor.windowNumber()));
}

TEST_F(KelvaraPopoverTest, WithTheIconShownItHangsBelowTheStatusButton) {
    popover->show(false);
    ASSERT_TRUE(popover->isShown());
    const auto& anchor = *popover->anchor();
    EXPECT_EQ(anchor.window.lock(), bar().statusItem->button()->window());
    EXPECT_EQ(anchor.rect, bar().statusItem->button()->frame());
    EXPECT_EQ(anchor.preferredEdge, RectEdge::minY);
    // The item stands near the screen's right end: centred on it, the popover would pass
    // that end, so it moves left just enough to stay on the screen, still under the item.
    const Rect item = itemFrame();
    const Rect shown = popover->window()->frame();
    const Rect visible = platform::appkit::Screen::main()->visibleFrame();
    // Guards the premise of the case: centred on the item, the popover's right edge would pass the
    // visible frame's right edge.
    ASSERT_GT(item.midX() + shown.width() / 2, visible.maxX());
    EXPECT_EQ(shown.maxY(), item.minY());
    EXPECT_EQ(shown.maxX(), visible.maxX());
    EXPECT_LT(shown.minX(), item.minX());
    // While the button is the anchor, the anchor window stays hidden.
    EXPECT_FALSE(popover->mockWindow->isVisible());
}

TEST_F(KelvaraPopoverTest, WithTheIconHiddenItHangsFromTheAnchorNearTheTopRight) {
    platform::defaults::Defaults::set(SettingsKeys::hideMenubarIcon(), true);
    settle();
    popover->show(); // the stored setting decides
    const Rect visible = platform::appkit::Screen::main()->visibleFrame();
    // The anchor's origin sits 400 points left of the visible frame's right edge and 30 points
    // below its top.
    EXPECT_EQ(popover->mockWindow->frame().origin,
              (Point{visible.maxX() - 400, visible.maxY() - 30}));
    EXPECT_TRUE(popover->mockWindow->isVisible());
    const auto& anchor = *popover->anchor();
    EXPECT_EQ(anchor.window.lock(), popover->mockWindow);
    EXPECT_EQ(anchor.rect, Rect::make(0, 0, 2, 2));
    EXPECT_EQ(anchor.preferredEdge, RectEdge::maxY);
    EXPECT_TRUE(popover->isShown());
}

TEST_F(KelvaraPopoverTest, AnExplicitPointMovesTheAnchorAndNoPointCentresIt) {
    popover->show(Point{100, 300}, RectEdge::maxX);
    EXPECT_EQ(popover->mockWindow->frame().origin, (Point{100, 300}));
    // The popover opens on the max-x side of the 2 x 2 anchor at (100, 300), so its left edge is
    // at 100 + 2 = 102.
    EXPECT_EQ(popover->window()->frame().minX(), 102);

    popover->show(std::nullopt, RectEdge::minY);
    const Rect screen = platform::appkit::Screen::main()->frame();
    const Rect anchor = popover->mockWindow->frame();
    // With no point given, the anchor is centred on the screen's full frame, not its visible
    // frame, and compared within 1 point.
    EXPECT_NEAR(anchor.midX(), screen.midX(), 1);
}

TEST_F(KelvaraPopoverTest, CloseTakesTheAnchorWindowOffScreenToo) {
    popover->show(true);
    ASSERT_TRUE(onScreen(*popover->mockWindow));
    // Closing must take both windows off the window server's list, not just clear the shown flag.
    popover->close();
    EXPECT_FALSE(popover->isShown());
    EXPECT_FALSE(popover->mockWindow->isVisible());
    EXPECT_FALSE(onScreen(*popover->mockWindow));
    EXPECT_FALSE(onScreen(*popover->window()));
}

TEST_F(KelvaraPopoverTest, WithoutItsStatusBarControllerTheVisibleIconCaseDoesNothing) {
    // An empty controller pointer: the button case has nothing to hang from, so nothing is shown
    // and no anchor is recorded.
    auto orphan = std::make_shared<KelvaraPopover>(std::shared_ptr<StatusBarController>());
    orphan->show(false);
    EXPECT_FALSE(orphan->isShown());
    EXPECT_FALSE(orphan->anchor().has_value());
}

TEST_F(KelvaraPopoverTest, PointerCentredOriginCentresAWindowOnThePointer) {
    desktop.movePointer({500, 400});
    platform::appkit::Window window(Rect::make(0, 0, 300, 200));
    // Pointer at (500, 400) with a 300 x 200 window gives an origin of (500 − 150, 400 − 100) =
    // (350, 300); with no window, the origin is the pointer itself.
    EXPECT_EQ(pointerCentredOrigin(&window), (Point{350, 300}));
    EXPECT_EQ(pointerCentredOrigin(nullptr), (Point{500, 400}));
}

} // namespace
} // namespace kelvara::testing
