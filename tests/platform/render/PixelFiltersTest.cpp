#include "platform/render/PixelFilters.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace platform::render {
namespace {

// An A8 or ARGB32 surface with an opaque block in it (every channel 255 inside, 0 outside).
cairo_surface_t* withBlock(cairo_format_t format, int width, int height, int x0, int y0, int x1,
                           int y1) {
    cairo_surface_t* s = cairo_image_surface_create(format, width, height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int bytes = format == CAIRO_FORMAT_A8 ? 1 : 4;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < bytes; ++c)
                data[y * stride + x * bytes + c] = 255;
    cairo_surface_mark_dirty(s);
    return s;
}

// The first byte of every pixel as a number from 0 to 255.
std::vector<double> firstChannel(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int bytes = cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8 ? 1 : 4;
    std::vector<double> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(cairo_image_surface_get_data(s)[y * stride + x * bytes]);
    return v;
}

// A plain Gaussian of the deviation, in double precision, with nothing beyond the edges.
std::vector<double> gaussian(const std::vector<double>& in, int w, int h, double sigma) {
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel;
    for (int i = -reach; i <= reach; ++i)
        kernel.push_back(std::exp(-i * i / (2 * sigma * sigma)));
    double total = 0;
    for (double k : kernel)
        total += k;
    for (double& k : kernel)
        k /= total;
    std::vector<double> rows(in.size()), out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int i = -reach; i <= reach; ++i)
                if (x + i >= 0 && x + i < w)
                    rows[y * w + x] += kernel[i + reach] * in[y * w + x + i];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int i = -reach; i <= reach; ++i)
                if (y + i >= 0 && y + i < h)
                    out[y * w + x] += kernel[i + reach] * rows[(y + i) * w + x];
    return out;
}

struct BlurCase {
    const char* name;
    cairo_format_t format;
    int width; // odd widths leave padding at the end of A8 rows
    double sigma;
};

class BlurTest : public ::testing::TestWithParam<BlurCase> {};

// The blur approaches a Gaussian closely everywhere, keeps the block's total (nothing is
// lost at the edges of the block), and stays where the block is.
TEST_P(BlurTest, ApproachesAGaussianAndKeepsTheTotal) {
    const BlurCase c = GetParam();
    const int h = 61;
    cairo_surface_t* s = withBlock(c.format, c.width, h, 20, 18, 33, 40);
    const std::vector<double> before = firstChannel(s);
    blur(s, c.sigma);
    const std::vector<double> after = firstChannel(s);
    const std::vector<double> expected = gaussian(before, c.width, h, c.sigma);
    double worst = 0, sumBefore = 0, sumAfter = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        worst = std::max(worst, std::abs(after[i] - expected[i]));
        sumBefore += before[i];
        sumAfter += after[i];
    }
    EXPECT_LT(worst, 255 * 0.03) << "largest difference from a Gaussian";
    EXPECT_NEAR(sumAfter, sumBefore, sumBefore * 0.02);
    cairo_surface_destroy(s);
}

INSTANTIATE_TEST_SUITE_P(
    Render, BlurTest,
    ::testing::Values(BlurCase{"AlphaSmall", CAIRO_FORMAT_A8, 57, 1.5},
                      BlurCase{"AlphaMedium", CAIRO_FORMAT_A8, 61, 4},
                      BlurCase{"AlphaLargeAtHalfResolution", CAIRO_FORMAT_A8, 63, 9},
                      BlurCase{"ColourSmall", CAIRO_FORMAT_ARGB32, 57, 1.5},
                      BlurCase{"ColourMedium", CAIRO_FORMAT_ARGB32, 60, 5},
                      BlurCase{"ColourLargeAtHalfResolution", CAIRO_FORMAT_ARGB32, 61, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// A plane of alpha whose columns repeat in runs: columns [x, x + width) of each stripe hold
// its profile down the rows (one value from row y0 to y1, nothing elsewhere), antialiased at
// the ends with a rounded bar's curve where `rounded`.
struct Stripe {
    int x;
    int width;
    int y0;
    int y1;
    uint8_t value;
};

struct RunsCase {
    const char* name;
    int width;
    int height;
    double sigma;
    std::vector<Stripe> stripes;
    bool rounded; // a rounded bar drawn over the stripes, antialiased
};

// The case's alpha, as an A8 surface and as the alpha of an ARGB32 surface.
cairo_surface_t* runsSurface(const RunsCase& c, cairo_format_t format) {
    cairo_surface_t* s = cairo_image_surface_create(format, c.width, c.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int bytes = format == CAIRO_FORMAT_A8 ? 1 : 4;
    for (const Stripe& stripe : c.stripes)
        for (int y = stripe.y0; y < stripe.y1; ++y)
            for (int x = stripe.x; x < stripe.x + stripe.width; ++x)
                for (int b = 0; b < bytes; ++b)
                    data[y * stride + x * bytes + b] = stripe.value;
    cairo_surface_mark_dirty(s);
    if (c.rounded) {
        cairo_t* cr = cairo_create(s);
        const double r = c.height * 0.3;
        cairo_new_sub_path(cr);
        cairo_arc(cr, 10.3 + r, c.height / 2.0, r, M_PI / 2, 3 * M_PI / 2);
        cairo_arc(cr, c.width - 12.6 - r, c.height / 2.0, r, -M_PI / 2, M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_fill(cr);
        cairo_destroy(cr);
    }
    cairo_surface_flush(s);
    return s;
}

// The alpha of every pixel.
std::vector<uint8_t> alphaOf(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const bool a8 = cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8;
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<uint8_t> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(a8 ? data[y * stride + x] : data[y * stride + x * 4 + 3]);
    return v;
}

class AlphaRunsTest : public ::testing::TestWithParam<RunsCase> {};

// Planes of alpha with long runs of equal columns blur exactly as the alpha of a colour image
// does (blurred channel by channel, column by column), in whole and in parts.
TEST_P(AlphaRunsTest, BlurExactlyAsTheAlphaOfAColourImage) {
    const RunsCase& c = GetParam();
    cairo_surface_t* colour = runsSurface(c, CAIRO_FORMAT_ARGB32);
    const std::vector<uint8_t> source = alphaOf(colour);
    blur(colour, c.sigma);
    const std::vector<uint8_t> expected = alphaOf(colour);
    cairo_surface_t* alpha = runsSurface(c, CAIRO_FORMAT_A8);
    ASSERT_EQ(alphaOf(alpha), source);
    blur(alpha, c.sigma);
    EXPECT_EQ(alphaOf(alpha), expected) << "the whole plane";
    for (const auto& [x0, x1] : {std::pair{0, c.width}, std::pair{c.width / 3, c.width - 7}}) {
        cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_A8, c.width, c.height);
        blurAlphaColumns(source.data(), part, x0, x1, c.sigma);
        const std::vector<uint8_t> got = alphaOf(part);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(got[y * c.width + x], x >= x0 && x < x1 ? expected[y * c.width + x] : 0)
                    << "columns " << x0 << " to " << x1 << ", at " << x << ", " << y;
        cairo_surface_destroy(part);
    }
    cairo_surface_destroy(alpha);
    cairo_surface_destroy(colour);
}

// Sigma 4 blurs three boxes reaching 10 columns in all: runs of 20, 21 and 22 columns stand
// around the length past which a run has a middle.
INSTANTIATE_TEST_SUITE_P(
    Render, AlphaRunsTest,
    ::testing::Values(
        RunsCase{"RoundedBar", 240, 50, 4, {{30, 150, 14, 36, 26}, {180, 60, 10, 40, 255}}, true},
        RunsCase{"RunsToTheEdges", 200, 30, 4, {{0, 120, 5, 25, 255}, {120, 80, 8, 20, 90}}, false},
        RunsCase{
            "RunsAroundTheReach",
            160,
            24,
            4,
            {{5, 20, 4, 20, 200}, {25, 21, 2, 22, 60}, {46, 22, 6, 18, 255}, {68, 80, 3, 9, 9}},
            false},
        RunsCase{"WiderBoxes", 300, 70, 6, {{40, 200, 20, 50, 180}}, true},
        RunsCase{"NoRuns", 64, 20, 2, {{10, 1, 0, 20, 255}, {12, 1, 0, 20, 255}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The adjustment of one stored pixel as a straight formula in double precision: undo the
// premultiplication, multiply, add the brightness, scale around the middle grey, mix with the
// luminance, clamp, and premultiply by the new alpha.
uint32_t adjustedExactly(uint32_t v, const ColorAdjustment& a) {
    const double alpha = (v >> 24) / 255.0;
    if (alpha == 0) {
        return v;
    }
    double c[3] = {((v >> 16) & 0xFF) / 255.0 / alpha, ((v >> 8) & 0xFF) / 255.0 / alpha,
                   (v & 0xFF) / 255.0 / alpha};
    const double m[3] = {a.multiply.red, a.multiply.green, a.multiply.blue};
    for (int i = 0; i < 3; ++i) {
        c[i] = (c[i] * m[i] + a.brightness - 0.5) * a.contrast + 0.5;
    }
    const double luma = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    const double outAlpha = std::clamp(alpha * a.multiply.alpha, 0.0, 1.0);
    uint32_t out = static_cast<uint32_t>(std::lround(outAlpha * 255)) << 24;
    for (int i = 0; i < 3; ++i) {
        const double mixed = std::clamp(luma + (c[i] - luma) * a.saturation, 0.0, 1.0);
        out |= static_cast<uint32_t>(std::lround(mixed * outAlpha * 255)) << (16 - 8 * i);
    }
    return out;
}

int channelOf(uint32_t v, int shift) {
    return static_cast<int>((v >> shift) & 0xFF);
}

// Every adjustment on stored pixels at the edges of what premultiplied alpha allows (each
// channel 0, 1, half, one short of and equal to its alpha, for alphas from 0 to 255): through
// the tables each channel comes out within 1 of the straight formula, and transparent pixels
// stay as they are.
TEST(Render, AdjustedColoursMatchTheStraightFormulaWithinOne) {
    const std::vector<ColorAdjustment> adjustments{
        {.brightness = 0.2},
        {.brightness = -0.15},
        {.brightness = -1},
        {.contrast = 0.4},
        {.contrast = 2},
        {.contrast = 0},
        {.saturation = 0},
        {.saturation = 0.4},
        {.saturation = 1.7},
        {.multiply = {1, 0.5, 0, 1}},
        {.multiply = {0.3, 0.9, 1, 0.5}},
        {.multiply = {1, 1, 1, 2}},
        {.brightness = 0.1, .contrast = 0.4, .saturation = 0.4, .multiply = {0.8, 0.6, 1, 0.9}},
        {.brightness = -0.3, .contrast = 3, .saturation = 0, .multiply = {1, 1, 1, 0}},
    };
    std::vector<uint32_t> pixels;
    for (uint32_t alpha : {0u, 1u, 2u, 3u, 64u, 127u, 128u, 200u, 254u, 255u}) {
        const std::vector<uint32_t> levels{0, std::min(alpha, 1u), alpha / 2, alpha ? alpha - 1 : 0,
                                           alpha};
        for (uint32_t r : levels)
            for (uint32_t g : levels)
                for (uint32_t b : levels)
                    pixels.push_back(alpha << 24 | r << 16 | g << 8 | b);
    }
    const int width = static_cast<int>(pixels.size());
    for (const auto& adjustment : adjustments) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 1);
        cairo_surface_flush(s);
        std::memcpy(cairo_image_surface_get_data(s), pixels.data(), pixels.size() * 4);
        cairo_surface_mark_dirty(s);
        adjustColors(s, adjustment);
        cairo_surface_flush(s);
        const auto* out = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
        int worst = 0;
        for (int x = 0; x < width; ++x) {
            const uint32_t expected = adjustedExactly(pixels[x], adjustment);
            for (int shift : {24, 16, 8, 0}) {
                worst = std::max(worst,
                                 std::abs(channelOf(out[x], shift) - channelOf(expected, shift)));
            }
            if (pixels[x] >> 24 == 0) {
                EXPECT_EQ(out[x], pixels[x]) << "a transparent pixel is left alone";
            }
        }
        EXPECT_LE(worst, 1) << "brightness " << adjustment.brightness << ", contrast "
                            << adjustment.contrast << ", saturation " << adjustment.saturation;
        cairo_surface_destroy(s);
    }
}

TEST(Render, BlurLeavesAnEvenFieldEvenAwayFromTheEdges) {
    cairo_surface_t* s = withBlock(CAIRO_FORMAT_A8, 80, 80, 0, 0, 80, 80);
    blur(s, 3);
    const auto v = firstChannel(s);
    EXPECT_EQ(v[40 * 80 + 40], 255);
    EXPECT_EQ(v[40 * 80 + 20], 255);
    EXPECT_LT(v[40 * 80 + 0], 200) << "the edge fades into the transparent outside";
    cairo_surface_destroy(s);
}

} // namespace
} // namespace platform::render
