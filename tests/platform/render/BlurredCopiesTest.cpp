#include "platform/render/BlurredCopies.hpp"

#include "SamePixels.hpp"
#include "platform/render/PixelFilters.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

namespace platform::render {
namespace {

// An opaque ARGB32 surface: red left of `split`, blue right of it, with a green square.
cairo_surface_t* backdrop(int width, int height, double split) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
    cairo_rectangle(cr, 0, 0, split, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.9);
    cairo_rectangle(cr, split, 0, width - split, height);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.2, 0.8, 0.3, 0.7);
    cairo_rectangle(cr, width / 4.0, height / 4.0, width / 3.0, height / 3.0);
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

// What the plain blur makes of the same backdrop.
cairo_surface_t* blurredDirectly(int width, int height, double split, double sigma) {
    cairo_surface_t* s = backdrop(width, height, split);
    blur(s, sigma);
    return s;
}

struct Case {
    const char* what;
    int width, height;
    double split, sigma;
};

// Each case is blurred twice through the cache after a first (reference) entry was made from
// a 60 x 40 backdrop split at 30 and blurred by 4: both times the pixels must equal a fresh
// blur of the same input, whether the cache hits (the same input) or misses (anything else).
TEST(BlurredCopies, EveryResultEqualsAFreshBlurOfTheSameInput) {
    const Case cases[] = {
        {"the same input again", 60, 40, 30, 4},
        {"another deviation", 60, 40, 30, 5},
        {"different pixels", 60, 40, 31, 4},
        {"another size", 61, 40, 30, 4},
        {"a deviation past the half-resolution threshold", 60, 40, 30, 9},
    };
    auto& copies = BlurredCopies::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cairo_surface_t* reference = backdrop(60, 40, 30);
        copies.blur(reference, 4);
        cairo_surface_destroy(reference);
        for (int round = 0; round < 2; ++round) {
            cairo_surface_t* surface = backdrop(c.width, c.height, c.split);
            copies.blur(surface, c.sigma);
            cairo_surface_t* expected = blurredDirectly(c.width, c.height, c.split, c.sigma);
            EXPECT_TRUE(samePixels(surface, expected)) << "round " << round;
            cairo_surface_destroy(surface);
            cairo_surface_destroy(expected);
        }
    }
}

TEST(BlurredCopies, TheSameInputIsKeptOnceAndAChangedInputIsKeptApart) {
    auto& copies = BlurredCopies::shared();
    cairo_surface_t* first = backdrop(50, 30, 20);
    copies.blur(first, 3);
    const size_t entries = copies.entryCount();
    const size_t bytes = copies.byteCount();
    cairo_surface_t* again = backdrop(50, 30, 20);
    copies.blur(again, 3);
    EXPECT_EQ(copies.entryCount(), entries) << "a hit adds nothing";
    EXPECT_EQ(copies.byteCount(), bytes);
    EXPECT_TRUE(samePixels(first, again));
    cairo_surface_t* changed = backdrop(50, 30, 21);
    copies.blur(changed, 3);
    EXPECT_FALSE(samePixels(first, changed)) << "a changed input is not served the old blur";
    for (auto* s : {first, again, changed})
        cairo_surface_destroy(s);
}

TEST(BlurredCopies, MemoryStaysWithinItsBudget) {
    auto& copies = BlurredCopies::shared();
    for (size_t i = 0; i < BlurredCopies::kMaxEntries + 4; ++i) {
        cairo_surface_t* s = backdrop(40, 30, 5 + static_cast<double>(i));
        copies.blur(s, 2);
        cairo_surface_destroy(s);
    }
    EXPECT_LE(copies.entryCount(), BlurredCopies::kMaxEntries);
    // A surface larger than the whole budget is blurred all the same, and not kept: the
    // entries already kept stay.
    const size_t entries = copies.entryCount();
    cairo_surface_t* huge = backdrop(2900, 1450, 1000);
    copies.blur(huge, 2);
    EXPECT_LE(copies.byteCount(), BlurredCopies::kByteBudget);
    EXPECT_EQ(copies.entryCount(), entries);
    cairo_surface_t* expected = blurredDirectly(2900, 1450, 1000, 2);
    EXPECT_TRUE(samePixels(huge, expected));
    cairo_surface_destroy(huge);
    cairo_surface_destroy(expected);
}

} // namespace
} // namespace platform::render
