#include "platform/render/Canvas.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

namespace platform::render {
namespace {

const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};

// Red left of x = 20 points, blue right of it, 40 x 20 points at 2x.
void paintHalves(Canvas& canvas) {
    graphics::Path left, right;
    left.addRect(graphics::Rect::make(0, 0, 20, 20));
    right.addRect(graphics::Rect::make(20, 0, 20, 20));
    canvas.fill(left, {1, 0, 0, 1});
    canvas.fill(right, {0, 0, 1, 1});
}

// Blurs 10 points either side of the boundary, moved by the canvas's transform, on the
// picture itself or inside a layer.
void expectBlurredAcrossTheBoundaryOnly(bool inLayer) {
    Image image(80, 40, 2);
    cairo_t* cr = Canvas::createContext(image);
    ASSERT_NE(cr, nullptr);
    {
        Canvas canvas(cr, 2);
        if (inLayer) {
            canvas.beginLayer();
        }
        paintHalves(canvas);
        canvas.save();
        canvas.concat(graphics::Transform::translation(4, 0));
        canvas.blurBehind(graphics::Rect::make(6, 2, 20, 16), 3); // x 10..30 once moved
        canvas.restore();
        if (inLayer) {
            canvas.endLayer({});
        }
    }
    cairo_destroy(cr);
    const Pixel middle = image.pixelAt({20.2, 10});
    EXPECT_GT(middle.red, 60) << "the boundary mixes both sides";
    EXPECT_GT(middle.blue, 60);
    EXPECT_EQ(image.pixelAt({9, 10}), red) << "left of the area";
    EXPECT_EQ(image.pixelAt({31, 10}), blue) << "right of the area";
    EXPECT_EQ(image.pixelAt({20.2, 1}).alpha, 255) << "above the area";
    // Within the area, far from the boundary: nearly all red, and as opaque as before (the
    // blur reads around the area instead of fading into nothing at its edges).
    const Pixel inside = image.pixelAt({10.2, 10});
    EXPECT_EQ(inside.alpha, 255);
    EXPECT_GT(inside.red, 240);
    EXPECT_LT(inside.blue, 15);
}

TEST(Canvas, BlurBehindMixesWhatLiesUnderItsAreaOnly) {
    expectBlurredAcrossTheBoundaryOnly(false);
}

TEST(Canvas, BlurBehindInALayerReadsTheLayer) {
    expectBlurredAcrossTheBoundaryOnly(true);
}

} // namespace
} // namespace platform::render
