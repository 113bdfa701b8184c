/*
 * Drives the status bar panel on the simulated desktop through the FrameTest fixture. Clicks on
 * the item, simulated keys and mouse events, posted notifications and settings changes act on the
 * panel, and advance() moves the clock so that teardown, debounced notifications and reopening can
 * be checked at their edges. Most tests use the StatusBarPanel fixture, which launches as a later
 * launch; PanelPlacement launches only after its test has filled the status bar. Comparing panel()
 * across a teardown shows whether the window object itself went, not only whether it is hidden.
 */
#include "FrameFixture.hpp"
#include "app-frame/FrameNotifications.hpp"
#include "app-frame/Semaphore.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"

using namespace kelvara;
using namespace kelvara::testing;
namespace Defaults = platform::defaults::Defaults;
using platform::Rect;
using platform::appkit::Application;
using platform::notify::NotificationCenter;

namespace {

// Launched once before (so the panel does not open by itself).
class StatusBarPanel : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The launch count is written before launch() so that the launch already sees earlier
        // launches.
        Defaults::set(SettingsKeys::launchCount(), int64_t{3});
        launch();
    }
    // The main screen's visible frame: 1440 x 900 less the 25-point menu bar.
    const Rect visible = Rect::make(0, 0, 1440, 875);
};

TEST_F(StatusBarPanel, TheItemTogglesThePanelUnderItselfAndTearsItDownLater) {
    clickItem();
    ASSERT_TRUE(panelShown());
    EXPECT_TRUE(Application::shared().isActive());
    // The item sits at the right edge, so the panel's right edge meets the visible frame's;
    // its top lies one point below the visible frame's top.
    const Rect frame = panel()->frame();
    EXPECT_EQ(frame.size, (platform::Size{300, 200}));
    EXPECT_EQ(frame.maxX(), visible.maxX());
    // The content gives 300 by 200, so the bottom lands at 875 - 1 - 200 = 674.
    EXPECT_EQ(frame.minY(), visible.maxY() - 201);
    EXPECT_EQ(bar().storedPosition.get(), frame.origin);

    clickItem();
    EXPECT_FALSE(panelShown());
    // Closing through the item records popoverClosed in the defaults and gives up activation.
    EXPECT_TRUE(Defaults::get(SettingsKeys::popoverClosed()));
    EXPECT_FALSE(Application::shared().isActive());
    auto first = panel();
    // The window outlives the close by 1999 units and goes at the 2000th, so a show after that
    // builds a new panel object.
    advance(1999);
    EXPECT_EQ(panel(), first);
    advance(1);
    EXPECT_EQ(panel(), nullptr);
    clickItem();
    ASSERT_TRUE(panelShown());
    EXPECT_NE(panel(), first);
}

// Whatever resized the panel while it showed, it takes its content's size again at its next
// show, even though the content has not changed.
TEST_F(StatusBarPanel, EachShowFitsThePanelToItsContentAgain) {
    clickItem();
    // The panel grows to the screen's height while it shows, and the next show has to undo that.
    panel()->resizeToScreenHeight(nullptr, false);
    ASSERT_EQ(panel()->frame().height(), visible.height());
    clickItem();
    clickItem();
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(panel()->frame().size, (platform::Size{300, 200}));
    EXPECT_EQ(panel()->frame().maxY(), visible.maxY() - 1);
}

TEST_F(StatusBarPanel, ShowingAgainWithinTheTeardownDelayReusesThePanel) {
    clickItem();
    auto first = panel();
    clickItem();
    // The second show comes 1500 units after the close, inside the 2000-unit delay, so the pending
    // teardown must not release the panel even 3000 units later.
    advance(1500);
    clickItem();
    advance(3000);
    EXPECT_EQ(panel(), first);
    EXPECT_TRUE(panelShown());
}

class PanelPlacement : public FrameTest {};

TEST_F(PanelPlacement, AnItemNearTheLeftEdgeKeepsThePanelInsideTheScreen) {
    // Older wide items to the right push the panel's item to the left edge.
    std::vector<platform::appkit::StatusItemPtr> others;
    // Seven items 195 points wide, 1365 points in all, are made before launch so that the
    // application's item lands to their left.
    for (int i = 0; i < 7; ++i) {
        others.push_back(platform::appkit::StatusBar::system().statusItem(195));
    }
    launch();
    ASSERT_LT(itemFrame().minX(), 100);
    bar().showPopover();
    EXPECT_EQ(panel()->frame().minX(), 0);
    EXPECT_EQ(panel()->frame().maxY(), 875 - 1);
    // The extra items belong to the shared system status bar, so they are removed before the test
    // ends.
    for (const auto& item : others) {
        platform::appkit::StatusBar::system().removeStatusItem(item);
    }
}

TEST_F(StatusBarPanel, CenteredOnScreenHasNoPosition) {
    bar().centerOnScreen = true;
    bar().showPopover();
    EXPECT_EQ(bar().position(), std::nullopt);
    // A centred panel reports no position, and its middle lies within half a point of the visible
    // frame's 720.
    EXPECT_NEAR(panel()->frame().midX(), visible.midX(), 0.5);
}

TEST_F(StatusBarPanel, CloseAndOpenNotificationsAreDebounced) {
    bar().showPopover();
    // Each post restarts a 10-unit wait: the last close goes out at 8, so the panel still shows at
    // 12 and is hidden by 18.
    for (int i = 0; i < 3; ++i) {
        NotificationCenter::defaultCenter().post(kClosePopover);
        advance(4);
    }
    EXPECT_TRUE(panelShown());
    advance(6);
    EXPECT_FALSE(panelShown());
    NotificationCenter::defaultCenter().post(kOpenPopover);
    // The open acts 10 units after its post: not yet at 9, done at 10.
    advance(9);
    EXPECT_FALSE(panelShown());
    advance(1);
    EXPECT_TRUE(panelShown());
}

TEST_F(StatusBarPanel, ASpaceSwitchHidesThePanelOnlyWhileTheItemIsVisible) {
    bar().showPopover();
    desktop.switchSpace();
    advance(10);
    EXPECT_FALSE(panelShown());
    // With the menu bar icon hidden, the panel reopens by itself within 20 units, and later space
    // switches leave it shown.
    Defaults::set(SettingsKeys::hideMenubarIcon(), true);
    advance(20);
    ASSERT_TRUE(panelShown());
    desktop.switchSpace();
    advance(10);
    EXPECT_TRUE(panelShown());
}

TEST_F(StatusBarPanel, HidingTheIconReopensThePanelOnThePointerAndShowingItUnderTheItem) {
    bar().showPopover();
    const Rect underItem = panel()->frame();
    // The pointer moves first because, once the icon is hidden, the panel reopens centred on it.
    desktop.movePointer({400, 300});
    Defaults::set(SettingsKeys::hideMenubarIcon(), true);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(bar().statusItem->isVisible());
    EXPECT_FALSE(bar().statusItem->button()->image());
    advance(10);
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(panel()->frame().midX(), 400);
    EXPECT_EQ(panel()->frame().midY(), 300);
    // Showing the icon again closes the panel, restores the 18 by 18 template image and, 10 units
    // later, reopens the panel at exactly its old frame under the item.
    Defaults::set(SettingsKeys::hideMenubarIcon(), false);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(bar().statusItem->isVisible());
    ASSERT_TRUE(bar().statusItem->button()->image());
    EXPECT_EQ(bar().statusItem->button()->image()->size, (platform::Size{18, 18}));
    EXPECT_TRUE(bar().statusItem->button()->image()->isTemplate);
    advance(10);
    EXPECT_EQ(panel()->frame(), underItem);
}

TEST_F(StatusBarPanel, OutsideClicksCloseThePanelOnlyUnderAVisibleItem) {
    clickItem();
    clickAt({panel()->frame().midX(), panel()->frame().midY()}); // inside the panel
    EXPECT_TRUE(panelShown());
    // shouldLeavePopoverOpen lets a click outside the panel pass without closing it; once cleared,
    // the same click closes it.
    bar().shouldLeavePopoverOpen = true;
    clickAt({100, 100});
    EXPECT_TRUE(panelShown());
    bar().shouldLeavePopoverOpen = false;
    clickAt({100, 100});
    EXPECT_FALSE(panelShown());

    Defaults::set(SettingsKeys::hideMenubarIcon(), true);
    advance(20);
    ASSERT_TRUE(panelShown());
    // With the icon hidden, a click outside leaves the panel shown.
    clickAt({1300, 100});
    EXPECT_TRUE(panelShown());
}

TEST_F(StatusBarPanel, WithoutPopoverTheFallbackRunsAndNothingShows) {
    struct Fallback final : KelvaraAppDelegate {
        int fallbacks = 0;
        void panelFallback() override { ++fallbacks; }
    };
    auto fallback = std::make_shared<Fallback>();
    fallback->contentView = platform::ui::View(platform::ui::Color::white()).frame(300, 200);
    fallback->applicationDidFinishLaunching();
    // With allowPopover off, showPopover calls the fallback once instead of showing, and does not
    // set popoverClosed.
    fallback->statusBar->allowPopover = false;
    fallback->statusBar->showPopover();
    EXPECT_EQ(fallback->fallbacks, 1);
    EXPECT_FALSE(fallback->statusBar->isPanelVisible());
    EXPECT_FALSE(Defaults::get(SettingsKeys::popoverClosed()));
    letGoOf(fallback);
}

TEST_F(StatusBarPanel, CommandWHidesThePanelThroughTheDelegate) {
    clickItem();
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(Application::shared().keyWindow(), nullptr); // the panel never becomes key
    platform::sim::SimulatedKeyboard::shared().press(
        platform::keyboard::LayoutKey::w, {platform::keyboard::ModifierKey::leftCommand});
    settle();
    EXPECT_FALSE(panelShown());
}

TEST_F(StatusBarPanel, AReplacedMainMenuGetsTheEditMenuBack) {
    auto other = std::make_shared<platform::appkit::Menu>();
    other->items.resize(3);
    // A main menu of three blank items is set, and what reads back is a single Edit menu.
    Application::shared().setMainMenu(other);
    const auto menu = Application::shared().mainMenu();
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].title, "Edit");
    std::vector<std::string> titles, keys;
    for (const auto& item : menu->items[0].submenu->items) {
        titles.push_back(item.title);
        // Each key is the selector followed by the key equivalent, such as "terminate:" then "q".
        keys.push_back(item.selector + item.keyEquivalent);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Quit", "Close Window", "Select All", "Copy", "Cut",
                                                "Paste", "Undo", "Redo"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"terminate:q", "hidePopover:w", "selectAll:a",
                                              "copy:c", "cut:x", "paste:v", "undo:z", "redo:Z"}));
}

TEST_F(StatusBarPanel, ADragAcrossScreensPostsOnceAtTheRelease) {
    platform::sim::DisplaySetup right;
    right.serial = 5;
    desktop.plugDisplay(right);
    settle();
    clickItem();
    int posts = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(kMainScreenChanged, nullptr,
                                                                 [&](const auto&) { ++posts; });
    desktop.movePointer({panel()->frame().midX(), panel()->frame().midY()});
    desktop.mouseEvent(platform::appkit::EventType::leftMouseDown);
    // The mouse-down on the panel sets draggingWindow, and moves made while it holds post nothing
    // until the release.
    EXPECT_TRUE(bar().draggingWindow.load());
    panel()->setFrameOrigin({1600, 300}); // onto the second screen
    panel()->setFrameOrigin({1700, 300});
    EXPECT_EQ(posts, 0);
    desktop.mouseEvent(platform::appkit::EventType::leftMouseUp);
    EXPECT_EQ(posts, 1);
    panel()->setFrameOrigin({300, 300}); // no button held: at once
    EXPECT_EQ(posts, 2);
}

TEST_F(StatusBarPanel, TheSemaphoresCloseButtonHidesThePanel) {
    bar().showPopover();
    platform::ui::ViewHost host(Semaphore{});
    host.update();
    // The close button is the first dot; the gray dots do nothing.
    host.mouseDown({20, 20});
    host.mouseUp({20, 20});
    EXPECT_TRUE(panelShown());
    // The point 2,2 falls on the close button, while 20,20 falls on a gray dot.
    host.mouseDown({2, 2});
    host.mouseUp({2, 2});
    EXPECT_FALSE(panelShown());
}

} // namespace
