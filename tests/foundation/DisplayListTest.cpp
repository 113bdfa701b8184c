/*
 * Tests the display-list and screen queries against the shared simulated desktop. Each test opens
 * a DesktopScope, plugs displays built by spec and reads the results back. Some tests inject
 * errors into the simulated display services and capture stdout to check the one line a failed
 * call prints, then clear the error before returning.
 */
#include "foundation/DisplayList.hpp"

#include "foundation/ScreenQueries.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <gtest/gtest.h>

using namespace kelvara;
using platform::Point;
using platform::displays::DisplayError;
using platform::sim::DisplaySetup;
using platform::sim::SimulatedDesktop;
using Query = platform::sim::SimulatedDisplayServices::Query;

namespace {

// Only the size and the built-in flag are set here; every other setup field keeps its default.
DisplaySetup spec(double width, double height, bool builtin = false) {
    DisplaySetup s;
    s.size = {width, height};
    s.builtin = builtin;
    return s;
}

} // namespace

// Seventeen displays are plugged, but the online list holds the first 16 in plugging order, and
// the seventeenth is not reported online.
TEST(DisplayList, ASeventeenthDisplayIsNeverListed) {
    const testsupport::DesktopScope scope;
    std::vector<platform::displays::DisplayID> plugged;
    for (int i = 0; i < 17; ++i) {
        plugged.push_back(SimulatedDesktop::shared().plugDisplay(spec(800, 600)));
    }
    const auto ids = onlineDisplayIDs();
    EXPECT_EQ(ids, std::vector(plugged.begin(), plugged.begin() + 16));
    EXPECT_FALSE(isDisplayOnline(plugged.back()));
    EXPECT_TRUE(isDisplayActive(plugged.front()));
}

// The error is injected only into the active query. activeDisplayIDs returns empty and prints the
// error's name and code, while the online query in the same state answers normally and prints
// nothing.
TEST(DisplayList, AFailingListCallGivesAnEmptyListAndOnePrintedLine) {
    const testsupport::DesktopScope scope;
    SimulatedDesktop::shared().plugDisplay(spec(800, 600));
    SimulatedDesktop::shared().displayServices().injectError(Query::active,
                                                             DisplayError::cannotComplete);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(activeDisplayIDs().empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error on getting active displays: cannotComplete (1004)\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(onlineDisplayIDs().size(), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    SimulatedDesktop::shared().displayServices().injectError(Query::active, std::nullopt);
}

// With no displays there is no built-in one. The external display plugged first is passed over for
// the built-in one plugged after it.
TEST(DisplayList, BuiltinDisplayIsTheFirstBuiltInOnlineDisplay) {
    const testsupport::DesktopScope scope;
    EXPECT_EQ(builtinDisplayID(), std::nullopt);
    SimulatedDesktop::shared().plugDisplay(spec(1920, 1080));
    const auto builtin = SimulatedDesktop::shared().plugDisplay(spec(1440, 900, true));
    EXPECT_EQ(builtinDisplayID(), builtin);
}

// onlyExternalScreen gives null with no external screen and the one screen once there is exactly
// one. An unknown ID such as 999 finds no screen. A screen that describes no number counts as
// external, which makes two and brings onlyExternalScreen back to null.
TEST(ScreenQueries, ScreensByDisplayIDAndBuiltInOrExternal) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    const auto laptop = desktop.plugDisplay(spec(1440, 900, true));
    EXPECT_EQ(onlyExternalScreen(), nullptr);
    EXPECT_EQ(displayID(*builtinScreen()), laptop);
    const auto external = desktop.plugDisplay(spec(1920, 1080));
    ASSERT_TRUE(onlyExternalScreen());
    EXPECT_EQ(displayID(*onlyExternalScreen()), external);
    EXPECT_EQ(screenForDisplayID(external), onlyExternalScreen());
    EXPECT_TRUE(isScreen(*screenForDisplayID(laptop)));
    EXPECT_EQ(screenForDisplayID(999), nullptr);
    DisplaySetup anonymous = spec(1280, 800);
    anonymous.describesScreenNumber = false;
    desktop.plugDisplay(anonymous);
    EXPECT_EQ(externalScreens().size(), 2u); // a screen without a number counts as external
    EXPECT_EQ(onlyExternalScreen(), nullptr);
}

// The built-in display is 1440 wide, so x = 1440 is the edge the two share. There the pointer
// belongs to the right-hand screen only.
TEST(ScreenQueries, PointerOnASharedEdgeBelongsToOneScreen) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    const auto left = desktop.plugDisplay(spec(1440, 900, true));
    const auto right = desktop.plugDisplay(spec(1920, 1080));
    desktop.movePointer({1440, 450}); // on the vertical edge the two share
    EXPECT_FALSE(hasMouse(*screenForDisplayID(left)));
    EXPECT_TRUE(hasMouse(*screenForDisplayID(right)));
    EXPECT_EQ(displayID(*screenWithMouse()), right);
    EXPECT_EQ(displayID(*externalScreenWithMouse()), right);
    desktop.movePointer({100, 450});
    EXPECT_EQ(displayID(*screenWithMouse()), left);
    EXPECT_EQ(externalScreenWithMouse(), nullptr);
}

// The hand-made screen sits at x = 5000, away from the pointer at (200, 200).
TEST(ScreenQueries, HasMouseFallsBackToTheCursorDisplayAndReportsItsFailure) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    const auto id = desktop.plugDisplay(spec(1440, 900));
    // A hand-made screen whose frame misses the pointer but which names the display.
    const platform::appkit::Screen stale(
        platform::Rect::make(5000, 0, 10, 10), platform::Rect::make(5000, 0, 10, 10), "Stale",
        {{platform::appkit::Screen::screenNumberKey, int64_t{id}}});
    desktop.movePointer({200, 200});
    // Its frame misses the pointer, yet hasMouse is true because the display services report the
    // display under the pointer, and the screen names that display.
    EXPECT_TRUE(hasMouse(stale));
    desktop.displayServices().injectError(Query::displaysWithPoint, DisplayError::failure);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(hasMouse(stale));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error on getting displays with mouse location: failure (1000)\n");
    // With the cursor location also failing, the stale screen still gives false. A real screen's
    // frame contains the pointer, so it answers true without the services.
    desktop.displayServices().setCursorLocationFails(true);
    EXPECT_FALSE(hasMouse(stale));
    EXPECT_TRUE(hasMouse(*screenForDisplayID(id))); // the frame test needs no cursor
    desktop.displayServices().injectError(Query::displaysWithPoint, std::nullopt);
    desktop.displayServices().setCursorLocationFails(false);
}
