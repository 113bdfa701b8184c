#include "engine/DisplayLumaMean.hpp"

#include "EngineFixture.hpp"
#include "engine/DisplayLuma.hpp"

#include <cmath>
#include <numeric>

using namespace noctavo;
using namespace noctavo::testing;
using platform::capture::PixelBuffer;
using platform::capture::Plane;

namespace {

// A luma plane of `width` x `height` pixels, each row followed by `padding` bytes of `pad`;
// `value(x, y)` gives each pixel.
template <class Value>
PixelBuffer frame(int width, int height, size_t padding, uint8_t pad, Value value) {
    Plane luma{width, height, size_t(width) + padding, {}};
    luma.bytes.assign(luma.bytesPerRow * height, pad);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            luma.bytes[y * luma.bytesPerRow + x] = value(x, y);
        }
    }
    Plane chroma{(width + 1) / 2, (height + 1) / 2, size_t((width + 1) / 2) * 2, {}};
    chroma.bytes.assign(chroma.bytesPerRow * chroma.height, 128);
    return PixelBuffer(width, height, {luma, chroma});
}

class LumaMean : public EngineTest {};

TEST_F(LumaMean, MeasuresTheTopQuarterOfThePictureWhateverThePaddingHolds) {
    struct Case {
        size_t padding;
        uint8_t pad;
    };
    for (const auto [padding, pad] : {Case{0, 0}, Case{48, 0}, Case{48, 255}, Case{13, 77}}) {
        const auto top = frame(400, 200, padding, pad, [](int, int y) { return y < 50 ? 255 : 0; });
        EXPECT_FLOAT_EQ(averageLuminance(top), 255) << padding << " " << int(pad);
        const auto bottom =
            frame(400, 200, padding, pad, [](int, int y) { return y < 50 ? 0 : 255; });
        EXPECT_FLOAT_EQ(averageLuminance(bottom), 0) << padding << " " << int(pad);
    }
}

// The count runs over the picture in storage order, so it may end within a row.
TEST_F(LumaMean, TheQuarterMayEndWithinARow) {
    // 6 x 2 pixels: a quarter is 3 pixels, the first half of the first row.
    const auto buffer =
        frame(6, 2, 10, 255, [](int x, int y) { return y == 0 && x < 3 ? 30 : 200; });
    EXPECT_FLOAT_EQ(averageLuminance(buffer), 30);
    // 3 x 4 pixels: a quarter is 3 pixels, the first row; 5 x 5: 6 pixels, a row and one more.
    EXPECT_FLOAT_EQ(averageLuminance(frame(3, 4, 5, 0, [](int x, int) { return 10 * (x + 1); })),
                    20);
    EXPECT_FLOAT_EQ(averageLuminance(frame(
                        5, 5, 3, 9, [](int x, int y) { return y == 0   ? 100
                                                              : x == 0 ? 40
                                                                       : 0; })),
                    (5 * 100 + 40) / 6.0f);
}

TEST_F(LumaMean, AShortPlaneIsRefusedWithALogLineAndNeverReadPastItsEnd) {
    Plane luma{400, 200, 448, std::vector<uint8_t>(448 * 200 - 1, 255)};
    const PixelBuffer shortPlane(400, 200, {luma});
    EXPECT_TRUE(std::isnan(averageLuminance(shortPlane)));
    EXPECT_EQ(loggedStartingWith("Luma plane refused: 89599 bytes for 200 rows of 448 bytes"), 1u);
    // Rows narrower than the picture are as wrong.
    Plane narrow{400, 200, 300, std::vector<uint8_t>(300 * 200, 255)};
    EXPECT_TRUE(std::isnan(averageLuminance(PixelBuffer(400, 200, {narrow}))));
}

TEST_F(LumaMean, NothingToMeasure) {
    EXPECT_TRUE(std::isnan(averageLuminance(frame(1, 3, 0, 0, [](int, int) { return 9; }))));
    EXPECT_EQ(averageLuminance(PixelBuffer(400, 200, {})), 0);
}

TEST_F(LumaMean, SumsEveryByteAtEveryLength) {
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    for (size_t count : {0u, 1u, 15u, 16u, 31u, 32u, 33u, 999u, 1000u}) {
        EXPECT_EQ(sumOfBytes(bytes.data(), count),
                  std::accumulate(bytes.begin(), bytes.begin() + count, uint64_t{0}))
            << count;
    }
}

TEST_F(LumaMean, BrightnessStepsWalkFromTheStartWithoutDrift) {
    const auto down = brightnessSteps(0.5, 0.3586, -0.01);
    ASSERT_EQ(down.size(), 15u);
    EXPECT_DOUBLE_EQ(down.front(), 0.5);
    EXPECT_DOUBLE_EQ(down.back(), 0.5 + 14 * -0.01);
    EXPECT_EQ(
        brightnessSteps(0.2, 0.245, 0.01),
        (std::vector<double>{0.2, 0.2 + 0.01, 0.2 + 2 * 0.01, 0.2 + 3 * 0.01, 0.2 + 4 * 0.01}));
    // Landing exactly on the end includes it.
    EXPECT_EQ(brightnessSteps(0.5, 0.75, 0.125), (std::vector<double>{0.5, 0.625, 0.75}));
}

} // namespace
