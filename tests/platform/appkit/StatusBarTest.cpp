/*
 * Checks the system StatusBar on a simulated 800 by 600 display: where items sit in the menu bar
 * and how hiding one shifts the rest. It also checks that a click runs an item's action, that
 * items stay on the primary display, and how a template icon is drawn in light and dark
 * appearances. Before each test the fixture plugs the display and runs the executor idle.
 * Afterwards it removes every item and restores the light appearance, since the bar and the
 * desktop are shared.
 */
#include "platform/appkit/StatusBar.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <gtest/gtest.h>

namespace platform::appkit {
namespace {

using sim::SimulatedDesktop;

class StatusBarTest : public ::testing::Test {
protected:
    // Declared before bar, so it is constructed first and destroyed last.
    const testsupport::DesktopScope scope;

    void SetUp() override {
        sim::DisplaySetup main;
        main.size = {800, 600};
        SimulatedDesktop::shared().plugDisplay(main);
        runtime::ExecutorDriver::shared().runUntilIdle();
    }
    void TearDown() override {
        // Iterates over a copy, because removing an item changes the bar's list of items.
        for (const auto& item : std::vector(bar.items())) {
            bar.removeStatusItem(item);
        }
        SimulatedDesktop::shared().setAppearance(Appearance{Appearance::aqua});
    }
    StatusBar& bar = StatusBar::system();
};

TEST_F(StatusBarTest, ItemsSitInTheMenuBarFromTheRightEdgeLeftwards) {
    auto first = bar.statusItem(StatusBar::squareLength);
    auto second = bar.statusItem(30);
    ASSERT_TRUE(bar.menuBarFrame());
    // In bottom-left space, a 25-point bar at the top of a 600-point display starts at y 575.
    EXPECT_EQ(*bar.menuBarFrame(), Rect::make(0, 575, 800, 25));
    const Rect a = first->button()->window()->frame();
    const Rect b = second->button()->window()->frame();
    // A square item is as wide as the bar is thick (22) plus its inset.
    EXPECT_EQ(a, Rect::make(800 - StatusBar::rightMargin - 26, 575, 26, 25));
    // The 30-wide second item is placed directly to the left of the first.
    EXPECT_EQ(b, Rect::make(a.minX() - 30, 575, 30, 25));
    EXPECT_TRUE(first->button()->window()->isVisible());
    EXPECT_EQ(first->button()->window()->level(), WindowLevel::statusBar);
}

TEST_F(StatusBarTest, AnInvisibleItemLeavesTheBarAndTheOthersMoveRight) {
    auto first = bar.statusItem(StatusBar::squareLength);
    auto second = bar.statusItem(StatusBar::squareLength);
    const Rect firstPlace = first->button()->window()->frame();
    // Hiding the first item frees its slot, and the second, which sits to its left, moves right
    // into it.
    first->setVisible(false);
    EXPECT_FALSE(first->button()->window()->isVisible());
    EXPECT_EQ(second->button()->window()->frame(), firstPlace);
    first->setVisible(true);
    EXPECT_EQ(first->button()->window()->frame(), firstPlace);
}

TEST_F(StatusBarTest, AClickOnTheItemRunsTheButtonsAction) {
    auto item = bar.statusItem(StatusBar::squareLength);
    int clicks = 0;
    item->button()->setAction([&] { ++clicks; });
    const Rect frame = item->button()->window()->frame();
    SimulatedDesktop::shared().movePointer({frame.midX(), frame.midY()});
    EXPECT_EQ(SimulatedDesktop::shared().click(), item->button()->window()->windowNumber());
    EXPECT_EQ(clicks, 1);
    // 40 points left of the only item is plain menu bar, so the click runs nothing.
    SimulatedDesktop::shared().movePointer({frame.minX() - 40, frame.midY()});
    SimulatedDesktop::shared().click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(StatusBarTest, ItemsStayOnThePrimaryScreenWhenAnotherIsAdded) {
    auto item = bar.statusItem(StatusBar::squareLength);
    sim::DisplaySetup wide;
    wide.size = {1000, 700};
    wide.serial = 9;
    wide.position = Point{800, 0};
    SimulatedDesktop::shared().plugDisplay(wide);
    runtime::ExecutorDriver::shared().runUntilIdle();
    // The right end is still measured from the primary's 800-point width, not from the wider
    // display at x 800.
    EXPECT_EQ(item->button()->window()->frame().maxX(), 800 - StatusBar::rightMargin);
}

TEST_F(StatusBarTest, TheDesktopPictureShowsTheMenuBarAndATemplateIcon) {
    NamedImage::registerImage("TestIcon", "circle.fill", {18, 18});
    auto item = bar.statusItem(StatusBar::squareLength);
    auto image = NamedImage::named("TestIcon");
    ASSERT_TRUE(image);
    image->isTemplate = true;
    item->button()->setImage(image);
    const Rect slot = item->button()->window()->frame();
    auto picture = sim::DesktopPicture::render(1);
    // Top-left picture: the icon's centre is dark on the light bar; the bar itself light.
    const auto centre = picture.pixel(static_cast<int>(slot.midX()), 12);
    // This local shadows the member bar for the rest of the test.
    const auto bar = picture.pixel(100, 12);
    EXPECT_LT(centre.red, 80);
    EXPECT_GT(bar.red, 200);
    // The dark appearance inverts both: the template icon turns light and the bar turns dark.
    SimulatedDesktop::shared().setAppearance(Appearance{Appearance::darkAqua});
    picture = sim::DesktopPicture::render(1);
    EXPECT_GT(picture.pixel(static_cast<int>(slot.midX()), 12).red, 200);
    EXPECT_LT(picture.pixel(100, 12).red, 60);
}

} // namespace
} // namespace platform::appkit
