/*
 * Tests PixelBox intersection, with boxes given as left, top, right and bottom edges: a box over
 * the edges is cut back to them, as 90..120 against 0..100 keeps 90..100. The right edge is
 * exclusive, so a box starting at 100 shares nothing and yields the default empty box.
 */
#include "platform/render/PixelBox.hpp"

#include <gtest/gtest.h>

namespace platform::render {
namespace {

TEST(PixelBox, IntersectionKeepsThePixelsInBothAndNothingWhereTheyMiss) {
    const PixelBox picture{0, 0, 100, 60};
    struct Case {
        const char* what;
        PixelBox other, expected;
    };
    const Case cases[] = {
        {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"over the right and bottom edges", {90, 50, 120, 80}, {90, 50, 100, 60}},
        {"over the left and top edges", {-15, -5, 5, 8}, {0, 0, 5, 8}},
        {"touching the right edge", {100, 10, 130, 20}, {}},
        {"wholly to the left", {-80, 10, -20, 20}, {}},
        {"wholly below", {10, 200, 20, 300}, {}},
        {"right of and below", {150, 90, 170, 95}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelBox both = picture.intersection(c.other);
        EXPECT_EQ(both, c.expected);
        // Intersection must give the same box whichever side it is called on.
        EXPECT_EQ(c.other.intersection(picture), c.expected);
        // A miss never leaves a negative width or height, even when the other box lies wholly to
        // the left or above.
        EXPECT_GE(both.width(), 0);
        EXPECT_GE(both.height(), 0);
    }
}

} // namespace
} // namespace platform::render
