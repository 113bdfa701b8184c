#include "AppFixture.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "tests/support/OwnProcess.hpp"

using namespace noctavo;
using namespace noctavo::testing;
namespace Defaults = platform::defaults::Defaults;
using platform::appkit::Application;

namespace {

class LaunchAndPanel : public AppTest {};

TEST_F(LaunchAndPanel, TheFirstLaunchOpensOneRowUnderTheIconASecondLater) {
    plug("LG UltraFine", 1);
    launch();
    EXPECT_EQ(state()["settings"]["launchCount"], 1);
    advance(999);
    EXPECT_FALSE(panelShown());
    advance(1);
    ASSERT_TRUE(panelShown());
    // Under the icon: the panel's middle at the item's left edge unless that pushes it off
    // the visible frame; its top one point below the visible frame's top (900 - 25).
    const auto panel = bar().window()->frame();
    const auto item = bar().statusItem->button()->window()->frame();
    const double centred = item.minX() - panel.width() / 2;
    EXPECT_EQ(panel.minX(), centred + panel.width() <= 1440 ? centred : 1440 - panel.width());
    EXPECT_EQ(panel.maxY(), 875 - 1);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"LG UltraFine"});
    EXPECT_FALSE(bar().window()->isMovableByWindowBackground());
}

TEST_F(LaunchAndPanel, TheSecondLaunchDoesNotOpenThePanel) {
    plug("LG UltraFine", 1);
    launchAgain();
    advance(3000);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(state()["settings"]["launchCount"], 5);
}

TEST_F(LaunchAndPanel, TheIconTogglesThePanelAndOutsideClicksAndCommandWHideIt) {
    plug("LG UltraFine", 1);
    launchAgain();
    click("statusitem");
    ASSERT_TRUE(panelShown());
    click("statusitem");
    EXPECT_FALSE(panelShown());

    click("statusitem");
    clickAt({200, 200}); // the desktop, outside the application
    EXPECT_FALSE(panelShown());

    click("statusitem");
    platform::sim::SimulatedKeyboard::shared().press(
        platform::keyboard::LayoutKey::w, {platform::keyboard::ModifierKey::leftCommand});
    settle();
    EXPECT_FALSE(panelShown());
}

TEST_F(LaunchAndPanel, WithTheIconHiddenActivatingShowsThePanelOnThePointer) {
    plug("LG UltraFine", 1);
    launchAgain();
    Defaults::set(kelvara::SettingsKeys::hideMenubarIcon(), true);
    settle();
    EXPECT_FALSE(state()["statusItemVisible"]);
    desktop.movePointer({500, 400});
    Application::shared().activate(true);
    settle();
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(bar().window()->frame().midX(), 500);
    EXPECT_EQ(bar().window()->frame().midY(), 400);
    // The window-button row sits above the rows; its red button closes the panel.
    const auto row =
        target("row-" + std::to_string(DisplayManager::shared().online().get()[0]->id()));
    EXPECT_GT(target("close").minY(), row.maxY());
    click("close");
    EXPECT_FALSE(panelShown());
}

TEST_F(LaunchAndPanel, AnF2PressWithThePanelOpenMovesItsSlider) {
    const auto id = plug("LG UltraFine", 1);
    launchAgain();
    click("statusitem");
    display(id)->setBrightness(0.5f);
    settle();
    desktop.movePointer({700, 400});
    platform::sim::SimulatedKeyboard::shared().press(platform::keyboard::LayoutKey::f2);
    settle();
    EXPECT_FLOAT_EQ(state()["rows"][0]["slider"].get<float>(), 0.5f + 1.0f / 16);
    EXPECT_TRUE(panelShown());
}

// A rebuild of the display list closes the OSD a key press showed and lets its window go.
TEST_F(LaunchAndPanel, ARebuildLetsTheClosedOSDWindowGo) {
    const auto id = plug("LG UltraFine", 1);
    launchAgain();
    desktop.movePointer({700, 400});
    platform::sim::SimulatedKeyboard::shared().press(platform::keyboard::LayoutKey::f2);
    settle();
    const auto controller = windowController(id, WindowKind::osd);
    ASSERT_TRUE(controller && controller->window());
    const std::weak_ptr<platform::appkit::Window> osd = controller->window();
    DisplayManager::shared().reconfigure();
    settle();
    EXPECT_FALSE(windowController(id, WindowKind::osd));
    EXPECT_FALSE(controller->window());
    EXPECT_TRUE(osd.expired());
}

TEST_F(LaunchAndPanel, PluggingOrUnpluggingADisplayClosesThePanelAndTheNextOpenFollows) {
    plug("Left", 1, 0);
    plug("Right", 2, 1440);
    launchAgain();
    click("statusitem");
    ASSERT_TRUE(panelShown());
    const auto third = plug("Third", 3, 2880);
    advance(20);
    EXPECT_FALSE(panelShown());
    click("statusitem");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"All displays", "Left", "Right", "Third"}));
    unplug(third);
    advance(20);
    EXPECT_FALSE(panelShown());
    click("statusitem");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"All displays", "Left", "Right"}));
}

// The panel built anew with the displays as they are: the size every showing must have.
// The test runs this last, as it closes the panel.
class PanelSize : public AppTest {
protected:
    platform::Rect rebuiltPanelFrame() {
        click("statusitem");
        advance(2000);
        EXPECT_EQ(bar().window(), nullptr);
        click("statusitem");
        return panelShown() ? bar().window()->frame() : platform::Rect{};
    }
    static bool holds(const platform::Rect& outer, const platform::Rect& inner) {
        return platform::graphics::intersectionOf(outer, inner) == inner;
    }
};

TEST_F(PanelSize, WithNoScreenTheFirstLaunchPanelWaitsAndLaterOpensWhole) {
    launch();
    advance(1000);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(state()["panel"]["shown"]);
    plug("Left", 1, 0);
    plug("Right", 2, 1440);
    advance(100); // the displays' coming has closed what there was to close
    click("statusitem");
    ASSERT_TRUE(panelShown());
    const auto shown = bar().window()->frame();
    EXPECT_TRUE(holds(shown, target("quit")));
    EXPECT_EQ(shown, rebuiltPanelFrame());
}

// Unplugging the primary display moves the menu bar, and the icon with it, to another screen:
// the open panel follows it (a move that takes 0.3 s), loses a row and closes. Shown again
// while that move is still under way, it takes its content's size and its place under the
// icon.
TEST_F(PanelSize, APanelShownAgainWhileItIsStillMovingTakesItsContentsSize) {
    const auto left = plug("Left", 1, 0);
    plug("Middle", 2, 1440);
    plug("Right", 3, 2880);
    launchAgain();
    click("statusitem");
    unplug(left);
    advance(100);
    ASSERT_FALSE(panelShown());
    click("statusitem");
    advance(1000);
    ASSERT_TRUE(panelShown());
    const auto shown = bar().window()->frame();
    EXPECT_TRUE(holds(shown, target("quit")));
    EXPECT_EQ(shown, rebuiltPanelFrame());
}

// A wake changes no display, yet the panel closes and its rows come back on the rebuilt
// displays: a drag moves the new display, not the one from before the sleep.
TEST_F(LaunchAndPanel, WakingTheScreensHidesThePanelAndRebuildsItsRows) {
    const auto left = plug("Left", 1, 0);
    plug("Right", 2, 1440);
    launchAgain();
    click("statusitem");
    const auto before = display(left);
    desktop.sleep(std::chrono::seconds(5));
    settle();
    EXPECT_FALSE(panelShown());
    const auto after = display(left);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    click("statusitem");
    drag("slider-" + std::to_string(left), 0.25);
    EXPECT_FLOAT_EQ(after->brightness().get(), 0.25f);
    EXPECT_FLOAT_EQ(before->brightness().get(), 1.0f);
    EXPECT_EQ(currentRed(left), calibratedRed(left, gammaFactor(0.25f)));
}

TEST_F(LaunchAndPanel, AScreenParameterChangeWithTheSameDisplaysLeavesThePanelOpen) {
    plug("LG UltraFine", 1);
    launchAgain();
    click("statusitem");
    const auto before = DisplayManager::shared().online().get();
    platform::notify::NotificationCenter::defaultCenter().post(
        Application::didChangeScreenParametersNotification);
    settle();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(DisplayManager::shared().online().get(), before);
}

TEST_F(LaunchAndPanel, AnAppearanceSwitchKeepsThePanelAndItsRows) {
    plug("Left", 1, 0);
    plug("Right", 2, 1440);
    launchAgain();
    click("statusitem");
    const auto rows = state()["rows"];
    desktop.setAppearance({platform::appkit::Appearance::darkAqua});
    advance(100);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(state()["rows"], rows);
    EXPECT_TRUE(targetFrame(app, "slider-all"));
    EXPECT_TRUE(targetFrame(app, "settings"));
}

// Quitting ends the program, whatever lives as long as it does included: the test is a process
// of its own.
TEST_F(LaunchAndPanel, QuittingLeavesEveryDisplayCalibratedNoWindowAndTheSettingsSaved) {
    testsupport::inProcessOfItsOwn([&] {
        const auto left = plug("Left", 1, 0);
        const auto right = plug("Right", 2, 1440);
        launchAgain();
        click("statusitem");
        drag("slider-all", 0.3);
        ASSERT_NE(currentRed(left), calibratedRed(left));
        click("quit");
        EXPECT_EQ(terminations, 1);
        EXPECT_EQ(currentRed(left), calibratedRed(left));
        EXPECT_EQ(currentRed(right), calibratedRed(right));
        EXPECT_TRUE(desktop.windowServer().windowList().empty());
        // The store was saved when the process' end hooks ran; a fresh store reads it back.
        platform::defaults::UserDefaults::standard().synchronize();
        platform::defaults::UserDefaults again(
            "com.noctavo.app", platform::defaults::UserDefaults::configurationFolder());
        EXPECT_EQ(again.object("launchCount"), platform::defaults::PlistValue(int64_t{5}));
    });
}

// Quitting ends the program, whatever lives as long as it does included: the test is a process
// of its own.
TEST_F(LaunchAndPanel, CommandQQuitsThroughTheMenu) {
    testsupport::inProcessOfItsOwn([&] {
        plug("LG UltraFine", 1);
        launchAgain();
        click("statusitem");
        platform::sim::SimulatedKeyboard::shared().press(
            platform::keyboard::LayoutKey::q, {platform::keyboard::ModifierKey::leftCommand});
        settle();
        EXPECT_EQ(terminations, 1);
        EXPECT_TRUE(desktop.windowServer().windowList().empty());
    });
}

} // namespace

namespace {

TEST_F(LaunchAndPanel, AnAppearanceSwitchWithTheSettingsOpenKeepsBoth) {
    plug("LG UltraFine", 1);
    launchAgain();
    click("statusitem");
    click("settings");
    desktop.setAppearance({platform::appkit::Appearance::darkAqua});
    advance(100);
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(state()["settingsShown"]);
}

TEST_F(LaunchAndPanel, ClosingThePanelClosesTheSettingsPopoverWithIt) {
    plug("LG UltraFine", 1);
    launchAgain();
    click("statusitem");
    click("settings");
    platform::notify::NotificationCenter::defaultCenter().post("closePopover");
    advance(10);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(state()["settingsShown"]);
    click("statusitem");
    EXPECT_FALSE(state()["settingsShown"]); // it does not come back by itself
}

} // namespace
