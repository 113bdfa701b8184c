/*
 * Tests Image's limits and file round trip: pixel reads and writes in a picture whose byte offsets
 * pass the int range, refusal of oversized or infinite sizes with a readable reason, acceptance of
 * the largest side itself, and PNG writing and reading. A refused image stays inert: it has zero
 * width, reads as a zero pixel, cannot be written or usefully copied.
 */
#include "platform/render/Image.hpp"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace platform::render {
namespace {

TEST(Image, PixelsOfRowsPastTwoGigabytesAreReadAndWrittenWhereTheyLie) {
    // 32767 x 16400 pixels: the last row starts 2.1 GB in, past what an int offset reaches.
    // Untouched pages cost nothing, so the picture takes little real memory.
    Image tall(Image::kMaxSide, 16400);
    ASSERT_TRUE(tall.isValid()) << tall.error();
    const int last = tall.pixelHeight() - 1;
    tall.setPixel(12345, last, {10, 20, 30, 255});
    tall.setPixel(Image::kMaxSide - 1, last, {250, 0, 5, 255});
    EXPECT_EQ(tall.pixel(12345, last), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(tall.pixel(Image::kMaxSide - 1, last), (Pixel{250, 0, 5, 255}));
    EXPECT_EQ(tall.pixel(12345, 0), Pixel{}) << "the first rows are untouched";
    EXPECT_EQ(tall.pixel(12345, last - 1), Pixel{});
}

struct SizeCase {
    const char* name;
    double width;
    double height;
};

// Each SizeCase's name becomes the test's name through the lambda given when the suite is
// instantiated.
class OversizedImage : public ::testing::TestWithParam<SizeCase> {};

TEST_P(OversizedImage, IsRefusedWithTheReasonAndNeverUsed) {
    const auto [name, width, height] = GetParam();
    const Image image = Image::ofSize({width, height}, 1);
    EXPECT_FALSE(image.isValid());
    EXPECT_NE(image.error().find("cannot make a picture of"), std::string::npos) << image.error();
    // After refusal every use is harmless rather than failing: zero width, an all-zero pixel, a
    // false write, an invalid copy, and the uncleared maker refuses the same size.
    EXPECT_EQ(image.pixelWidth(), 0);
    EXPECT_EQ(image.pixel(0, 0), Pixel{});
    EXPECT_FALSE(image.writePNG(::testing::TempDir() + "/never.png"));
    EXPECT_FALSE(image.copy().isValid());
    EXPECT_FALSE(Image::ofSizeUncleared({width, height}, 1).isValid());
}

INSTANTIATE_TEST_SUITE_P(
    Render, OversizedImage,
    ::testing::Values(SizeCase{"TooWide", 40000, 10}, SizeCase{"TooTall", 10, 32768},
                      SizeCase{"BeyondAnInt", 3e9, 10},
                      SizeCase{"Infinite", std::numeric_limits<double>::infinity(), 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Image, TheLargestSideIsStillMade) {
    // kMaxSide itself is accepted, so the limit is inclusive, and a valid image reports an empty
    // error.
    const Image wide = Image::ofSize({Image::kMaxSide, 1}, 1);
    EXPECT_TRUE(wide.isValid()) << wide.error();
    EXPECT_TRUE(wide.error().empty());
}

TEST(Image, APNGKeepsOpaqueAndTranslucentPixels) {
    Image image(3, 2);
    const Pixel opaque{12, 200, 99, 255}, translucent{200, 40, 10, 128};
    for (int x = 0; x < 3; ++x) {
        image.setPixel(x, 0, opaque);
        image.setPixel(x, 1, x == 1 ? translucent : opaque);
    }
    const std::string path = ::testing::TempDir() + "/kept.png";
    ASSERT_TRUE(image.writePNG(path));
    // readPNG answers something testable as a boolean, false when nothing could be read; the
    // checks below dereference it only after that.
    const auto read = Image::readPNG(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixel(0, 0), opaque);
    EXPECT_EQ(read->pixel(2, 1), opaque);
    const Pixel back = read->pixel(1, 1);
    // Alpha comes back exactly; only the colour channels, stored premultiplied, may drift.
    EXPECT_EQ(back.alpha, 128);
    // Stored premultiplied in between: a step of rounding either way.
    EXPECT_NEAR(back.red, translucent.red, 2);
    EXPECT_NEAR(back.green, translucent.green, 2);
    EXPECT_NEAR(back.blue, translucent.blue, 2);
}

TEST(Image, APNGThatCannotBeWrittenSaysSo) {
    Image image(2, 2);
    // A missing folder makes writePNG answer false instead of throwing.
    EXPECT_FALSE(image.writePNG(::testing::TempDir() + "/no-such-folder/x.png"));
}

} // namespace
} // namespace platform::render
