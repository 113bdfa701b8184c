/*
 * Checks where PopoverPlacement::beside puts a popover next to an anchor inside a room, and on
 * which anchor edge it lands. The cases show the popover centred on the anchor across that edge
 * and placed on the preferred side if it fits. Otherwise it goes on the opposite side if that
 * fits, or else on the side with more room, and is then pushed back inside the room.
 */
#include "platform/appkit/PopoverPlacement.hpp"

#include "tests/platform/ui/Printers.hpp"

#include <gtest/gtest.h>

using namespace platform;
using platform::appkit::PopoverPlacement;
using platform::appkit::RectEdge;

namespace {

// A room of 1000 x 800 points and a popover of 200 x 300 unless a case says otherwise.
TEST(PopoverPlacement, OpensWhereItFitsElseMovesAsLittleAsItTakes) {
    const Rect room = Rect::make(0, 0, 1000, 800);
    struct Case {
        const char* what;
        Rect anchor;
        Size size;
        RectEdge preferred;
        Rect frame;
        RectEdge edge;
    };
    // In the first case, midX 440 gives x = 440 - 100 = 340, and opening below the anchor's minY
    // 500 gives y = 500 - 300 = 200. In the fourth case, below has 300 points and above has 800 -
    // 320 = 480, so the popover opens above and slides down to y = 800 - 600 = 200.
    const Case cases[] = {
        {"room below",
         Rect::make(400, 500, 80, 20),
         {200, 300},
         RectEdge::minY,
         Rect::make(340, 200, 200, 300),
         RectEdge::minY},
        {"no room below: above",
         Rect::make(400, 100, 80, 20),
         {200, 300},
         RectEdge::minY,
         Rect::make(340, 120, 200, 300),
         RectEdge::maxY},
        {"no room above: below",
         Rect::make(400, 770, 2, 2),
         {200, 300},
         RectEdge::maxY,
         Rect::make(301, 470, 200, 300),
         RectEdge::minY},
        {"room on neither side, more above",
         Rect::make(400, 300, 80, 20),
         {200, 600},
         RectEdge::minY,
         Rect::make(340, 200, 200, 600),
         RectEdge::maxY},
        {"room on neither side, more below",
         Rect::make(400, 470, 80, 20),
         {200, 600},
         RectEdge::minY,
         Rect::make(340, 0, 200, 600),
         RectEdge::minY},
        {"at the left edge",
         Rect::make(10, 500, 40, 20),
         {200, 300},
         RectEdge::minY,
         Rect::make(0, 200, 200, 300),
         RectEdge::minY},
        {"at the right edge",
         Rect::make(960, 500, 40, 20),
         {200, 300},
         RectEdge::minY,
         Rect::make(800, 200, 200, 300),
         RectEdge::minY},
        {"taller than the room: the top stays in",
         Rect::make(400, 500, 80, 20),
         {200, 900},
         RectEdge::minY,
         Rect::make(340, -100, 200, 900),
         RectEdge::minY},
        {"no room on the right: left",
         Rect::make(900, 400, 40, 20),
         {200, 100},
         RectEdge::maxX,
         Rect::make(700, 360, 200, 100),
         RectEdge::minX},
        {"beside the left, at the bottom",
         Rect::make(500, 10, 40, 20),
         {200, 100},
         RectEdge::minX,
         Rect::make(300, 0, 200, 100),
         RectEdge::minX},
    };
    for (const auto& c : cases) {
        // Names the failing case, since all the cases share one test.
        SCOPED_TRACE(c.what);
        const auto placed = PopoverPlacement::beside(c.anchor, c.size, c.preferred, room);
        EXPECT_EQ(placed.frame, c.frame);
        EXPECT_EQ(placed.edge, c.edge);
    }
}

// With a default-constructed room nothing flips or clamps, so the popover goes below its anchor at
// y = 100 - 300 = -200.
TEST(PopoverPlacement, WithoutARoomItStaysBesideThePreferredEdge) {
    const auto placed =
        PopoverPlacement::beside(Rect::make(400, 100, 80, 20), {200, 300}, RectEdge::minY, {});
    EXPECT_EQ(placed.frame, Rect::make(340, -200, 200, 300));
    EXPECT_EQ(placed.edge, RectEdge::minY);
}

} // namespace
