/*
 * Tests where a popover opens beside an anchor window on a simulated 1920 by 1080 display and
 * which edge its arrow is drawn on. The fixture plugs in a display, makes animations complete at
 * once, and opens an anchored popover whose white content is 200 wide and as tall as the case
 * asks. TearDown closes it and restores animations. Each case gives the expected frame, the arrow
 * edge and the tip's x, which the test checks by sampling the rendered image's alpha at the tip
 * and 15 points to either side.
 */
#include "platform/ui/Popover.hpp"

#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/platform/ui/AnchoredPopover.hpp"
#include "tests/platform/ui/Printers.hpp"
#include "tests/support/DesktopScope.hpp"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// An 80 x 20 anchor window at a point of a 1920 x 1080 screen (its visible frame 1055 high)
// and a popover 200 points wide with content of a given height, its arrow on top (10 more).
struct PlacementCase {
    const char* name;
    Point anchorOrigin;
    double contentHeight;
    Rect frame;
    PopoverArrowEdge arrow;
    double tipX; // from the popover's left edge
};
// Prints a parameter as its case name in failure messages.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class PopoverOnScreen : public ::testing::TestWithParam<PlacementCase> {
protected:
    void SetUp() override {
        sim::SimulatedDesktop::shared().plugDisplay({});
        // With animations completing at once, frame() reads the settled placement right after
        // opening.
        setAnimationsCompleteImmediately(true);
        const double height = GetParam().contentHeight;
        shown = openAnchoredPopover(GetParam().anchorOrigin, [height] {
            return Rectangle().fill(Color::white()).frame(200, height);
        });
    }
    void TearDown() override {
        shown.close();
        setAnimationsCompleteImmediately(false);
    }

    // Declared before shown, so shown is destroyed first and scope is torn down last.
    const testsupport::DesktopScope scope;
    AnchoredPopover shown;
};

TEST_P(PopoverOnScreen, OpensInsideTheScreenWithItsArrowOverTheAnchor) {
    const auto& c = GetParam();
    ASSERT_NE(shown.popover, nullptr);
    EXPECT_EQ(shown.popover->frame(), c.frame);
    auto hosting = std::dynamic_pointer_cast<HostingView>(shown.popover->contentView());
    ASSERT_NE(hosting, nullptr);
    const auto image = hosting->renderImage(1);
    // A row within the arrow's band, 3.5 points from the popover's edge.
    const double y = c.arrow == PopoverArrowEdge::top ? 3.5 : c.frame.height() - 3.5;
    // Alpha, not colour, tells the arrow from the transparent area around it.
    EXPECT_GT(image.pixelAt({c.tipX, y}).alpha, 0) << "the arrow's tip";
    EXPECT_EQ(image.pixelAt({c.tipX - 15, y}).alpha, 0) << "left of the arrow";
    EXPECT_EQ(image.pixelAt({c.tipX + 15, y}).alpha, 0) << "right of the arrow";
}

// Frames are the content height plus 10 for the arrow. RoomBelow centres the 200 width on the
// anchor's centre: 600 + 40 - 100 = 540, tip at 100. At the left edge the frame is clamped to x =
// 0 and the tip follows the anchor's centre to 40. At the right edge it is clamped to 1720 and the
// tip moves to 1880 - 1720 = 160. In RoomOnNeitherSide the 700-high frame's top reaches the
// visible frame's 1055.
INSTANTIATE_TEST_SUITE_P(Placements, PopoverOnScreen,
                         ::testing::Values(PlacementCase{"RoomBelow",
                                                         {600, 600},
                                                         150,
                                                         Rect::make(540, 440, 200, 160),
                                                         PopoverArrowEdge::top,
                                                         100},
                                           PlacementCase{"NoRoomBelow",
                                                         {600, 100},
                                                         150,
                                                         Rect::make(540, 120, 200, 160),
                                                         PopoverArrowEdge::bottom,
                                                         100},
                                           PlacementCase{"AtTheLeftEdgeWithNoRoomBelow",
                                                         {0, 100},
                                                         150,
                                                         Rect::make(0, 120, 200, 160),
                                                         PopoverArrowEdge::bottom,
                                                         40},
                                           PlacementCase{"AtTheRightEdge",
                                                         {1840, 600},
                                                         150,
                                                         Rect::make(1720, 440, 200, 160),
                                                         PopoverArrowEdge::top,
                                                         160},
                                           // The anchor's middle lies on the screen's edge: the
                                           // arrow stops where the corner begins.
                                           PlacementCase{"PastTheRightEdge",
                                                         {1880, 600},
                                                         150,
                                                         Rect::make(1720, 440, 200, 160),
                                                         PopoverArrowEdge::top,
                                                         180},
                                           PlacementCase{"RoomOnNeitherSide",
                                                         {600, 500},
                                                         690,
                                                         Rect::make(540, 355, 200, 700),
                                                         PopoverArrowEdge::bottom,
                                                         100}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace platform::ui
