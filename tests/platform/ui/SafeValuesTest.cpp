/*
 * Checks that bad numbers given to layout and drawing are brought into range instead of spreading:
 * negative, NaN or infinite frame sizes lay out as zero, and view and colour opacities are kept
 * within zero and one.
 */
#include "platform/render/Image.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace platform::ui {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(SafeValues, NegativeOrNonFiniteFrameSizesLayOutAsZero) {
    // Each bad value is tried as the first child's width and as the second child's height.
    for (double bad : {-5.0, nan, inf, -inf}) {
        ViewHost host(HStack(
            {.spacing = 0},
            {Rectangle().fill(Color::black()).frame(bad, 10),
             Rectangle().fill(Color::black()).frame(FrameOptions{.width = 10, .height = bad}),
             Rectangle().fill(Color::rgb(1, 0, 0)).frame(10, 10)}));
        // The first child is 0 wide and the second 10 wide and 0 tall, so with the red 10 x 10
        // square the row is 0 + 10 + 10 = 20 wide and 10 tall.
        EXPECT_EQ(host.fittingSize(), (Size{20, 10})) << bad;
        const auto image = host.renderImage();
        EXPECT_EQ(image.pixel(5, 5).alpha, 0) << "the 10-wide column has no height; " << bad;
        EXPECT_EQ(image.pixel(15, 5), (render::Pixel{255, 0, 0, 255})) << bad;
    }
}

TEST(SafeValues, OpacitiesAreKeptWithinZeroAndOne) {
    struct Case {
        double opacity;
        uint8_t alpha;
    };
    // NaN and negatives give alpha 0, infinity and values above one give 255, and 0.5 gives 128; a
    // view's opacity and a colour's opacity must agree.
    for (const auto& c : std::vector<Case>{{nan, 0}, {-1, 0}, {inf, 255}, {2, 255}, {0.5, 128}}) {
        ViewHost view(Rectangle().fill(Color::black()).frame(10, 10).opacity(c.opacity));
        EXPECT_EQ(view.renderImage().pixel(5, 5).alpha, c.alpha) << "view opacity " << c.opacity;
        ViewHost colour(Rectangle().fill(Color::black().opacity(c.opacity)).frame(10, 10));
        EXPECT_EQ(colour.renderImage().pixel(5, 5).alpha, c.alpha)
            << "colour opacity " << c.opacity;
    }
}

} // namespace
} // namespace platform::ui
