/*
 * Tests how a KelvaraWindow is placed, animated, centred and closed, and how a PanelWindow is
 * shown, on a simulated desktop with two displays that SetUp plugs in before each test. Most
 * window tests call moveToScreen with a screen, a corner, a margin, an optional horizontal margin
 * and an animate flag. They then compare the frame origin with figures worked from the screens'
 * visible frames and the window's 200 by 100 size. Animated cases move the executor driver's
 * virtual clock instead of waiting in real time. The panel tests use the same displays and also
 * drive the simulated pointer, clicks and running applications.
 */
#include "foundation/KelvaraWindow.hpp"

#include "foundation/PanelWindow.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/UI.hpp"
#include "tests/support/DesktopScope.hpp"

#include <chrono>
#include <gtest/gtest.h>

namespace kelvara {
namespace {

using namespace std::chrono_literals;
using platform::Point;
using platform::Rect;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using platform::sim::DisplaySetup;
using platform::sim::SimulatedDesktop;
namespace appkit = platform::appkit;
namespace ui = platform::ui;

// Two screens: the main one with visible frame (0, 0, 1440, 875), and one to its right whose
// visible frame starts at (1440, 25).
class KelvaraWindowTest : public ::testing::Test {
protected:
    const testsupport::DesktopScope scope;

    void SetUp() override {
        DisplaySetup main;
        main.size = {1440, 900};
        main.menuBarHeight = 25;
        SimulatedDesktop::shared().plugDisplay(main);
        DisplaySetup side;
        side.size = {1440, 900};
        side.menuBarHeight = 0;
        side.dockHeight = 25;
        side.position = Point{1440, 0};
        SimulatedDesktop::shared().plugDisplay(side);
        ExecutorDriver::shared().runUntilIdle();
        window = std::make_shared<KelvaraWindow>(Rect::make(0, 0, 200, 100),
                                                 appkit::StyleMask::borderless);
    }
    void TearDown() override { window->setWc(nullptr); }
    // Index 0 is the main display and index 1 is the side one, as the expected origins show; at()
    // throws on any other index.
    ScreenPtr screen(size_t i) { return appkit::Screen::screens().at(i); }

    std::shared_ptr<KelvaraWindow> window;
};

TEST_F(KelvaraWindowTest, CornerPlacementsFollowTheMarginsTable) {
    struct Case {
        ScreenCorner corner;
        std::optional<double> marginHorizontal;
        size_t screen;
        Point origin;
    };
    // Worked on the main visible frame of 1440 by 875 with margin 10: right gives x = 1440 - 200 -
    // 10 = 1230, top gives y = 875 - 100 - 10 = 765, centred x = (1440 - 200) / 2 = 620 and
    // centred y = (875 - 100) / 2 = 387.5. A horizontal margin of 20 moves bottomRight to x = 1220
    // but leaves top centred, and the side screen adds its visible origin (1440, 25).
    const std::vector<Case> cases = {
        {ScreenCorner::bottomRight, std::nullopt, 0, {1230, 10}},
        {ScreenCorner::topLeft, std::nullopt, 0, {10, 765}},
        {ScreenCorner::top, std::nullopt, 0, {620, 765}},
        {ScreenCorner::left, std::nullopt, 0, {10, 387.5}},
        {ScreenCorner::bottomLeft, std::nullopt, 0, {10, 10}},
        {ScreenCorner::topRight, std::nullopt, 0, {1230, 765}},
        {ScreenCorner::bottom, std::nullopt, 0, {620, 10}},
        {ScreenCorner::right, std::nullopt, 0, {1230, 387.5}},
        {ScreenCorner::bottomRight, 20.0, 0, {1220, 10}},
        {ScreenCorner::top, 20.0, 0, {620, 765}},
        {ScreenCorner::bottomRight, std::nullopt, 1, {1440 + 1230, 25 + 10}},
        {ScreenCorner::left, std::nullopt, 1, {1440 + 10, 25 + 387.5}},
    };
    for (const auto& c : cases) {
        // Clears any horizontal margin an earlier case stored, so a case that passes none uses the
        // margin of 10 on both axes.
        window->marginHorizontal.reset();
        window->moveToScreen(screen(c.screen), c.corner, 10.0, c.marginHorizontal, false);
        EXPECT_EQ(window->frame().origin, c.origin) << rawValue(c.corner) << " on " << c.screen;
        EXPECT_EQ(window->screenCorner, c.corner);
    }
}

TEST_F(KelvaraWindowTest, AResizeReplacesTheWindowWithTheStoredMargin) {
    // The window is its own delegate, so the resize below reaches its own handler.
    window->setDelegate(std::weak_ptr<appkit::WindowDelegate>(window));
    window->moveToScreen(screen(0), ScreenCorner::bottomRight, 30.0, std::nullopt, false);
    EXPECT_EQ(window->margin, 30);
    window->setContentSize({300, 100});
    // With the stored corner and margin 30, the 300 wide window lands at x = 1440 - 300 - 30 =
    // 1110, y = 30.
    EXPECT_EQ(window->frame().origin, (Point{1440 - 300 - 30, 30}));
}

TEST_F(KelvaraWindowTest, WithoutAScreenArgumentThePlacementIsNotRemembered) {
    window->setDelegate(std::weak_ptr<appkit::WindowDelegate>(window));
    // (2000, 400) lies on the side display, whose visible origin is (1440, 25), so the null screen
    // resolves to that display.
    SimulatedDesktop::shared().movePointer({2000, 400});
    window->moveToScreen(nullptr, ScreenCorner::bottomLeft, 0.0, std::nullopt, false);
    EXPECT_EQ(window->frame().origin, (Point{1440, 25})) << "the screen with the mouse";
    EXPECT_EQ(window->screenPlacement.get(), nullptr);
    window->setFrameOrigin({5, 5});
    window->setContentSize({300, 100});
    EXPECT_EQ(window->frame().origin, (Point{5, 5})) << "no re-placement without a screen";
}

TEST_F(KelvaraWindowTest, AnAbsentCornerGoesToTheVisibleOriginAndKeepsTheStoredCorner) {
    window->moveToScreen(screen(0), ScreenCorner::top, 0.0, std::nullopt, false);
    // Screen is the only argument given; the corner stored by the earlier call is kept but not
    // used to place the window.
    window->moveToScreen(screen(1), std::nullopt, std::nullopt, std::nullopt, false);
    EXPECT_EQ(window->frame().origin, (Point{1440, 25}));
    EXPECT_EQ(window->screenCorner, ScreenCorner::top);
}

TEST_F(KelvaraWindowTest, AnimatedMovesEaseOutOverAThirdOfASecond) {
    window->moveToScreen(screen(0), ScreenCorner::bottomLeft, 0.0, std::nullopt, false);
    // The window travels from x = 0 to 1440 - 200 = 1240. After 100 ms an ease-out curve must be
    // past 80 percent (992), and 350 ms in all is past a third of a second, so the move has ended
    // exactly.
    window->moveToScreen(screen(0), ScreenCorner::bottomRight, 0.0, std::nullopt, true);
    ExecutorDriver::shared().advance(100ms);
    EXPECT_GT(window->frame().minX(), 1240 * 0.8) << "an ease-out curve covers most early";
    EXPECT_LT(window->frame().minX(), 1240);
    ExecutorDriver::shared().advance(250ms);
    EXPECT_EQ(window->frame().origin, (Point{1240, 0}));
}

TEST_F(KelvaraWindowTest, CentresOnTheChosenScreen) {
    window->center(screen(1), false);
    // Side screen: x = 1440 + (1440 - 200) / 2 = 2060; the free height 875 - 100 = 775 puts y a
    // sixth of it above the middle, 25 + 387.5 + 129.17.
    EXPECT_EQ(window->frame().minX(), 1440 + 620);
    EXPECT_EQ(window->frame().minY(), 25 + 775.0 / 2 + 775.0 / 6);
    // The height becomes the main screen's visible height of 875, while the width stays 200.
    window->resizeToScreenHeight(screen(0), false);
    EXPECT_EQ(window->frame().size, (platform::Size{200, 875}));
}

TEST_F(KelvaraWindowTest, NewWindowStateAndMouseCallbacks) {
    EXPECT_FALSE(window->canBecomeKeyWindow());
    EXPECT_TRUE(window->closed);
    int downs = 0;
    window->onMouseDown = [&downs](const appkit::Event&) { ++downs; };
    appkit::Event press;
    press.type = appkit::EventType::leftMouseDown;
    window->sendEvent(press);
    EXPECT_EQ(downs, 1);
    // While mouse events are ignored, sendEvent no longer reaches onMouseDown, so the count stays
    // at one.
    window->setIgnoresMouseEvents(true);
    window->sendEvent(press);
    EXPECT_EQ(downs, 1);
}

TEST_F(KelvaraWindowTest, AnimateWithoutAnimationAppliesAtOnceAndSkipsTheCompletion) {
    bool completed = false;
    // With the animate flag false, the change applies at once and the completion never runs, even
    // two seconds later. With it true, the one-second animation ends within the two seconds
    // advanced and runs the completion.
    window->animate(
        nullptr, 1.0, false, [&completed] { completed = true; },
        [](WindowTarget& w) { w.setAlphaValue(0.5); });
    EXPECT_EQ(window->alphaValue(), 0.5);
    ExecutorDriver::shared().advance(2s);
    EXPECT_FALSE(completed);
    window->animate(
        nullptr, 1.0, true, [&completed] { completed = true; },
        [](WindowTarget& w) { w.setAlphaValue(1); });
    ExecutorDriver::shared().advance(2s);
    EXPECT_TRUE(completed);
    EXPECT_EQ(window->alphaValue(), 1);
}

TEST_F(KelvaraWindowTest, ForceCloseMakesTheControllerClosesAndLetsGo) {
    window->orderFrontRegardless();
    window->forceClose();
    EXPECT_FALSE(window->isVisible());
    // wc() still returns a controller after forceClose, but that controller no longer holds a
    // window.
    EXPECT_EQ(window->wc()->window(), nullptr);
}

TEST(ScreenCornerTest, RawValuesAndTraits) {
    // Raw 0 is bottomLeft and 8 is center, while 9 and -1 are no corner. Packing an absent corner
    // yields 9, and packing then unpacking a corner returns the same corner.
    EXPECT_EQ(screenCorner(9), std::nullopt);
    EXPECT_EQ(screenCorner(-1), std::nullopt);
    EXPECT_EQ(screenCorner(8), ScreenCorner::center);
    EXPECT_EQ(rawValue(ScreenCorner::bottomLeft), 0);
    EXPECT_EQ(packed(std::nullopt), 9);
    EXPECT_EQ(unpacked(packed(ScreenCorner::top)), ScreenCorner::top);
    EXPECT_TRUE(isRight(ScreenCorner::right));
    EXPECT_FALSE(isRight(ScreenCorner::top));
    EXPECT_TRUE(isTop(ScreenCorner::topLeft));
    EXPECT_EQ(alignment(ScreenCorner::bottomRight), ui::Alignment::bottomTrailing());
    EXPECT_EQ(platform::defaults::PlistCoding<ScreenCorner>::encode(ScreenCorner::center),
              platform::defaults::PlistValue(int64_t{8}));
}

class PanelWindowTest : public KelvaraWindowTest {};

TEST_F(PanelWindowTest, IsAFloatingPanelAndCornersWinOverPoints) {
    auto panel = PanelWindow::create(ui::Rectangle().frame(250, 300), screen(0), std::nullopt);
    EXPECT_EQ(panel->styleMask(), 32768u);
    EXPECT_EQ(panel->level(), 3);
    EXPECT_EQ(panel->frame().size, (platform::Size{250, 300}));
    // The corner wins over the point: topRight with margin 0 gives (1440 - 250, 875 - 300) =
    // (1190, 575) on the main screen.
    panel->show({.point = Point{1, 2},
                 .corner = ScreenCorner::topRight,
                 .margin = 0.0,
                 .screen = screen(0)});
    EXPECT_EQ(panel->frame().origin, (Point{1440 - 250, 875 - 300}));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isKeyWindow()) << "it cannot become key";
    panel->show({.point = Point{100, 200}});
    EXPECT_EQ(panel->frame().origin, (Point{100, 200}));
    panel->forceClose();
}

TEST_F(PanelWindowTest, WithoutCornerOrPointItCentresOnTheScreenItIsOn) {
    auto panel = PanelWindow::create(ui::Rectangle().frame(250, 300), screen(0), std::nullopt);
    panel->show({.point = Point{1500, 100}}); // on the side screen
    panel->show({.screen = screen(0)});       // the screen is not used without a corner
    // The side screen's visible frame is (1440, 25, 1440, 875); the platform's centring
    // raises the panel a sixth of the free height above the middle.
    const double freeHeight = 875 - 300;
    EXPECT_EQ(panel->frame().origin,
              (Point{1440 + (1440 - 250) / 2.0, 25 + freeHeight / 2 + freeHeight / 6}));
    EXPECT_EQ(panel->screen(), screen(1));
    panel->forceClose();
}

TEST_F(PanelWindowTest, OnlyActivateBringsTheApplicationToTheFront) {
    auto& workspace = appkit::Workspace::shared();
    const auto other = SimulatedDesktop::shared().startApplication("com.example.other", "Other");
    ASSERT_TRUE(workspace.frontmostApplication());
    ASSERT_EQ(workspace.frontmostApplication()->processIdentifier, other);
    auto panel = PanelWindow::create(ui::Rectangle().frame(250, 300), screen(0), std::nullopt);

    panel->show({.point = Point{100, 100}, .activate = false});
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, other);
    EXPECT_FALSE(appkit::Application::shared().isActive());

    panel->show({.point = Point{100, 100}, .activate = true});
    EXPECT_EQ(workspace.frontmostApplication(), workspace.currentApplication());
    EXPECT_TRUE(appkit::Application::shared().isActive());
    panel->forceClose();
    // Deactivating and quitting the started application leaves the shared workspace as the test
    // found it.
    appkit::Application::shared().deactivate();
    SimulatedDesktop::shared().quitApplication(other);
}

TEST_F(PanelWindowTest, ClicksReachTheHostedButtonsAndTheRestReachesTheWindow) {
    int clicks = 0, windowDowns = 0;
    // Shown at (100, 100), the panel's centre (150, 150) falls on the button, so that press
    // reaches the button and not onMouseDown. The press at (105, 105) is off the button and
    // reaches onMouseDown.
    auto panel =
        PanelWindow::create(ui::ZStack({ui::Rectangle().fill(ui::Color::white()).frame(100, 100),
                                        ui::Button("Go", [&clicks] { ++clicks; }).frame(40, 20)}),
                            screen(0), std::nullopt);
    panel->onMouseDown = [&windowDowns](const appkit::Event&) { ++windowDowns; };
    panel->show({.point = Point{100, 100}});
    SimulatedDesktop::shared().movePointer({150, 150}); // the centre of the panel
    SimulatedDesktop::shared().click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(windowDowns, 0);
    SimulatedDesktop::shared().movePointer({105, 105});
    SimulatedDesktop::shared().click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(windowDowns, 1);
    panel->forceClose();
}

} // namespace
} // namespace kelvara
