/*
 * Checks how Screen maps simulated displays, placed in the window server's top-left space, to
 * screen frames in bottom-left space. It also checks that both spaces give a point on a shared
 * edge to the same display. Each test opens a DesktopScope and plugs displays into the shared
 * SimulatedDesktop. Screens are listed in plug order, and the first one is main.
 */
#include "platform/appkit/Screen.hpp"

#include "platform/displays/DisplayServices.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <array>
#include <gtest/gtest.h>

using namespace platform;
using appkit::Screen;
using sim::DisplaySetup;
using sim::SimulatedDesktop;

namespace {

// Position and size are in top-left space, where y grows downwards.
DisplaySetup at(double x, double y, double w, double h) {
    DisplaySetup s;
    s.position = Point{x, y};
    s.size = {w, h};
    return s;
}

// The display under the point according to the window server (top-left space).
displays::DisplayID displayAt(Point bottomLeft) {
    // Looks the point up through the pointer: the cursor location comes back in top-left space,
    // and at most one matching display is kept, leaving 0 when none matches.
    std::array<displays::DisplayID, 1> found{0};
    uint32_t count = 0;
    SimulatedDesktop::shared().movePointer(bottomLeft);
    const auto cursor = displays::DisplayServices::shared().cursorLocation();
    displays::DisplayServices::shared().displaysWithPoint(*cursor, found, count);
    return found[0];
}

} // namespace

TEST(Screens, FramesAreTheDisplayBoundsFlippedAboutThePrimaryHeight) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    desktop.plugDisplay(at(0, 0, 1440, 900));
    desktop.plugDisplay(at(1440, -180, 1920, 1080)); // taller, its top above the primary's
    desktop.plugDisplay(at(0, 900, 1280, 800));      // below the primary
    const auto screens = Screen::screens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0]->frame(), Rect::make(0, 0, 1440, 900));
    // Frames are flipped about the primary's height of 900. The taller display gets y = 900 -
    // (-180) - 1080 = 0, and the one below gets 900 - 900 - 800 = -800.
    EXPECT_EQ(screens[1]->frame(), Rect::make(1440, 0, 1920, 1080));
    EXPECT_EQ(screens[2]->frame(), Rect::make(0, -800, 1280, 800));
    EXPECT_EQ(screens[0]->visibleFrame(), Rect::make(0, 0, 1440, 875)); // menu bar left out
    EXPECT_EQ(Screen::screens()[1], screens[1]); // a display keeps its screen object
    EXPECT_EQ(Screen::main(), screens[0]);
}

TEST(Screens, APointOnASharedEdgeBelongsToTheSameScreenInBothSpaces) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    const auto primary = desktop.plugDisplay(at(0, 0, 1440, 900));
    const auto right = desktop.plugDisplay(at(1440, -180, 1920, 1080));
    const auto below = desktop.plugDisplay(at(0, 900, 1280, 800));
    struct Case {
        Point point;
        displays::DisplayID expected;
    };
    // These points are in bottom-left space. At x 100, y 0 is both the primary's bottom edge and
    // the top of the display below, while y 900 is the primary's top edge.
    const Case cases[] = {
        {{1440, 450}, right}, // vertical edge: the right-hand screen
        {{1439.5, 450}, primary},
        {{100, 0}, below}, // horizontal edge: the lower screen
        {{100, 0.5}, primary},
        {{0, 900}, primary}, // top-left corner of the primary (top edge is inside)
        {{3360, 500}, 0},    // right of everything
    };
    const auto screens = Screen::screens();
    for (const auto& c : cases) {
        EXPECT_EQ(displayAt(c.point), c.expected) << c.point.x << "," << c.point.y;
        int holders = 0;
        for (const auto& screen : screens) {
            // Counts the screens whose unflipped frame holds the point, which must match the
            // single display found, or none.
            holders += mouseInRect(c.point, screen->frame(), false) ? 1 : 0;
        }
        EXPECT_EQ(holders, c.expected ? 1 : 0) << c.point.x << "," << c.point.y;
    }
}

TEST(Screens, AMirroringDisplayShowsNoScreenOfItsOwn) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    const auto primary = desktop.plugDisplay(at(0, 0, 1440, 900));
    DisplaySetup mirror;
    mirror.mirrorSet = 1;
    mirror.mirrorsDisplay = primary;
    desktop.plugDisplay(mirror);
    ASSERT_EQ(Screen::screens().size(), 1u);
    EXPECT_EQ(std::get<int64_t>(Screen::screens()[0]->deviceDescription().at("NSScreenNumber")),
              primary);
}
