#include "platform/render/PngWriter.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace platform::render {
namespace {

const std::vector<uint32_t> kRow(4, 0xFF336699u);

// A file whose header promises more rows than came, or fewer, would not read back: it is
// finished only with exactly the rows its header gives.
TEST(PngRows, FinishesOnlyWithEveryRowItsHeaderGives) {
    const std::string path = ::testing::TempDir() + "/rows.png";
    {
        PngRows png(path, 4, 3, true);
        ASSERT_FALSE(png.failed());
        EXPECT_TRUE(png.add(kRow.data()));
        EXPECT_TRUE(png.add(kRow.data()));
        EXPECT_FALSE(png.finish()) << "a row short";
    }
    {
        PngRows png(path, 4, 2, true);
        EXPECT_TRUE(png.add(kRow.data()));
        EXPECT_TRUE(png.add(kRow.data()));
        EXPECT_FALSE(png.add(kRow.data())) << "a row too many";
        EXPECT_FALSE(png.finish());
    }
    PngRows png(path, 4, 2, true);
    EXPECT_TRUE(png.add(kRow.data()));
    EXPECT_TRUE(png.add(kRow.data()));
    ASSERT_TRUE(png.finish());
    const auto read = Image::readPNG(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixelHeight(), 2);
    EXPECT_EQ(read->pixel(3, 1), (Pixel{0x33, 0x66, 0x99, 255}));
}

TEST(PngRows, AFileThatCannotBeMadeTakesNoRows) {
    PngRows png(::testing::TempDir() + "/no-such-folder/rows.png", 4, 1, true);
    EXPECT_TRUE(png.failed());
    EXPECT_FALSE(png.add(kRow.data()));
    EXPECT_FALSE(png.finish());
}

} // namespace
} // namespace platform::render
