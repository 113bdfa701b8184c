/*
 * Tests the shared ShadowMasks cache. blurredAlpha must give an A8 mask equal to the layer's alpha
 * painted into A8 and blurred with blur, and the same alpha with the same sigma gives back the
 * same surface. blurredAgain brings a mask up to date for a new layer: it makes a new surface when
 * the cache also holds the mask, and updates the mask in place when only the caller does. Every
 * surface a call returns is destroyed by the test, so the caller owns what it is handed while the
 * cache keeps its own masks within kMaxEntries and kByteBudget.
 */
#include "platform/render/ShadowMasks.hpp"

#include "SamePixels.hpp"
#include "platform/render/PixelFilters.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <vector>

namespace platform::render {
namespace {

// An ARGB32 layer holding a filled circle of the given alpha.
cairo_surface_t* layerWithCircle(double radius, double alpha) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 50, 50);
    cairo_t* cr = cairo_create(s);
    // An end angle of 6.3, just past 2π, closes the arc into a full circle centred in the 50 x 50
    // layer.
    cairo_arc(cr, 25, 25, radius, 0, 6.3);
    cairo_set_source_rgba(cr, 0.2, 0.5, 0.9, alpha);
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

TEST(ShadowMasks, AMaskIsTheLayersAlphaBlurred) {
    cairo_surface_t* layer = layerWithCircle(12, 0.8);
    cairo_surface_t* mask = ShadowMasks::shared().blurredAlpha(layer, 3);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(cairo_image_surface_get_format(mask), CAIRO_FORMAT_A8);
    // The same alpha, blurred directly.
    cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_A8, 50, 50);
    // Painting the ARGB32 layer onto an A8 surface keeps only its alpha, which is what the mask
    // should blur.
    cairo_t* cr = cairo_create(expected);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    blur(expected, 3);
    EXPECT_TRUE(samePixels(mask, expected));
    for (auto* s : {layer, mask, expected})
        cairo_surface_destroy(s);
}

TEST(ShadowMasks, TheSameLayerAndRadiusReuseTheMaskAndAnythingElseMakesANewOne) {
    auto& masks = ShadowMasks::shared();
    cairo_surface_t* layer = layerWithCircle(12, 0.8);
    cairo_surface_t* again = layerWithCircle(12, 0.8);
    cairo_surface_t* first = masks.blurredAlpha(layer, 3);
    // `again` is a different surface with the same pixels, so a shared pointer shows the cache
    // matches on the alpha rather than on the surface.
    cairo_surface_t* second = masks.blurredAlpha(again, 3);
    EXPECT_EQ(first, second) << "the same alpha drawn again";
    cairo_surface_t* otherRadius = masks.blurredAlpha(layer, 4);
    EXPECT_NE(otherRadius, first);
    cairo_surface_t* fainter = layerWithCircle(12, 0.5);
    cairo_surface_t* fainterMask = masks.blurredAlpha(fainter, 3);
    EXPECT_NE(fainterMask, first) << "a different alpha";
    cairo_surface_t* smaller = layerWithCircle(11, 0.8);
    cairo_surface_t* smallerMask = masks.blurredAlpha(smaller, 3);
    EXPECT_NE(smallerMask, first) << "a different shape";
    // Comparing pixels as well as pointers shows that radius 12 against 11 changes the blurred
    // mask, not only the cache's key.
    EXPECT_FALSE(samePixels(smallerMask, first));
    for (auto* s :
         {layer, again, first, second, otherRadius, fainter, fainterMask, smaller, smallerMask})
        cairo_surface_destroy(s);
}

// A slider-like layer: a translucent track the width of the layer, a fill of the given width
// over it and a round knob at the fill's end.
cairo_surface_t* sliderLayer(int width, double fill) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 30);
    cairo_t* cr = cairo_create(s);
    // The track spans x 4 to width − 4 at rows 8 to 22; the knob of radius 7 sits on row 15 at the
    // fill's end, so it overhangs the track.
    cairo_rectangle(cr, 4, 8, width - 8, 14);
    cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.3);
    cairo_fill(cr);
    cairo_rectangle(cr, 4, 8, fill, 14);
    cairo_set_source_rgba(cr, 0.9, 0.6, 0.1, 0.9);
    cairo_fill(cr);
    cairo_arc(cr, 4 + fill, 15, 7, 0, 6.3);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

// The layer's alpha blurred as a whole, without the masks.
cairo_surface_t* blurredDirectly(cairo_surface_t* layer, double sigma) {
    cairo_surface_t* expected =
        cairo_image_surface_create(CAIRO_FORMAT_A8, cairo_image_surface_get_width(layer),
                                   cairo_image_surface_get_height(layer));
    cairo_t* cr = cairo_create(expected);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    blur(expected, sigma);
    return expected;
}

TEST(ShadowMasks, AMaskBlurredAgainIsTheWholeBlurOfTheNewAlpha) {
    struct Case {
        const char* what;
        int width;
        double fillBefore, fillAfter, sigma;
    };
    // Fractional fills give partly covered columns at the change's edges; the cases named for half
    // resolution use sigma 9, with odd and even widths and starting columns, and must still match
    // the whole blur byte for byte.
    const Case cases[] = {
        {"a change in the middle", 160, 40.25, 90.5, 3},
        {"a change at the left edge", 160, 0.5, 6, 3},
        {"a change at the right edge", 161, 140, 152.75, 3},
        {"a blur at half resolution, odd width", 161, 37.5, 101.25, 9},
        {"half resolution, a change near the left", 162, 1.25, 9.5, 9},
        {"half resolution, a change from an even column", 162, 90, 70, 9},
        {"half resolution, a change from an odd column", 162, 91, 71, 9},
        {"a change across nearly all", 160, 0.25, 150.5, 4.5},
    };
    auto& masks = ShadowMasks::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cairo_surface_t* before = sliderLayer(c.width, c.fillBefore);
        cairo_surface_t* after = sliderLayer(c.width, c.fillAfter);
        cairo_surface_t* expectedBefore = blurredDirectly(before, c.sigma);
        cairo_surface_t* expected = blurredDirectly(after, c.sigma);
        // A mask the kept masks hold too is left as it is: the answer is a new one.
        cairo_surface_t* shared = masks.blurredAlpha(before, c.sigma);
        // The alpha is held here by value and handed to both blurredAgain calls below.
        std::vector<uint8_t> alpha = masks.lastAlpha();
        cairo_surface_t* copied = masks.blurredAgain(after, c.sigma, shared, alpha);
        ASSERT_NE(copied, nullptr);
        // `shared` is still held by the cache, so the answer must be a different surface, and the
        // check on the following line shows the cached mask was not written to.
        EXPECT_NE(copied, shared);
        EXPECT_TRUE(samePixels(copied, expected));
        EXPECT_TRUE(samePixels(shared, expectedBefore)) << "the earlier mask is unchanged";
        // A mask the caller alone holds is brought up to date in place, and back again.
        cairo_surface_t* again = masks.blurredAgain(before, c.sigma, copied, alpha);
        // `copied` is held only by this test, so it is returned itself, now with the pixels of
        // `before`.
        EXPECT_EQ(again, copied);
        EXPECT_TRUE(samePixels(again, expectedBefore));
        for (auto* s : {before, after, expectedBefore, expected, shared, copied, again})
            cairo_surface_destroy(s);
    }
}

TEST(ShadowMasks, MemoryStaysWithinItsBudget) {
    auto& masks = ShadowMasks::shared();
    // Radii step by 0.25, so each of the kMaxEntries + 20 layers makes a new entry and the cache
    // has to let some go.
    for (size_t i = 0; i < ShadowMasks::kMaxEntries + 20; ++i) {
        cairo_surface_t* layer = layerWithCircle(5 + i * 0.25, 1);
        // The mask is destroyed at once, leaving only the cache's own hold on it.
        cairo_surface_destroy(masks.blurredAlpha(layer, 2));
        cairo_surface_destroy(layer);
    }
    EXPECT_LE(masks.entryCount(), ShadowMasks::kMaxEntries);
    EXPECT_LE(masks.byteCount(), ShadowMasks::kByteBudget);
    // A mask the caller still holds stays usable after the cache lets it go.
    cairo_surface_t* layer = layerWithCircle(12, 1);
    cairo_surface_t* held = masks.blurredAlpha(layer, 2);
    // kMaxEntries + 1 new masks are more than the cache may hold, so the entry for `held` is
    // pushed out if the limit holds.
    for (size_t i = 0; i < ShadowMasks::kMaxEntries + 1; ++i) {
        cairo_surface_t* other = layerWithCircle(4 + i * 0.25, 0.9);
        cairo_surface_destroy(masks.blurredAlpha(other, 2));
        cairo_surface_destroy(other);
    }
    EXPECT_EQ(cairo_surface_status(held), CAIRO_STATUS_SUCCESS);
    // In A8 each pixel is one byte, so row 25 times the stride plus 25 is the circle's centre; an
    // opaque circle of radius 12 blurred with sigma 2 stays near 255 there, so a value above 200
    // shows the held mask's data survived.
    EXPECT_GT(cairo_image_surface_get_data(held)[25 * cairo_image_surface_get_stride(held) + 25],
              200);
    cairo_surface_destroy(held);
    cairo_surface_destroy(layer);
}

} // namespace
} // namespace platform::render
