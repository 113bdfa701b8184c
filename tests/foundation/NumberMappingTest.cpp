/*
 * Tests the number mapping helpers. mapNumber maps a value from one range to another and clamps
 * the result to the target range. normalize, interpolate and map are linear without clamping and
 * take an optional last argument that shapes the curve. clamp and clamped keep a value between two
 * bounds. For an empty source range, mapNumber prints one line and returns the value, while map
 * carries on from normalize's result.
 */
#include "foundation/NumberMapping.hpp"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

using namespace kelvara;

TEST(MapNumber, FollowsItsTableOfCases) {
    struct Case {
        double value, fromLow, fromHigh, toLow, toHigh, expected;
    };
    // Results beyond the target are clamped: 1.5 gives 100 and -1 gives 0. A reversed target gives
    // 0.75 for 0.25. The last case traces as (0.43 - 0.01) / (0.85 - 0.01) = 0.42 / 0.84 = 0.5.
    const Case cases[] = {
        {0.5, 0, 1, 0, 100, 50},       {1.5, 0, 1, 0, 100, 100}, {-1, 0, 1, 0, 100, 0},
        {0.25, 0, 1, 1, 0, 0.75},      {1, 0, 1, 0, 100, 100},   {0, 0, 1, 0, 100, 0},
        {0, 1, 0, 10, 20, 20},         {5, 1, 0, 10, 20, 20},    {0.5, 0, 1, 0.08, 1, 0.54},
        {0.43, 0.01, 0.85, 0, 1, 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(mapNumber(c.value, c.fromLow, c.fromHigh, c.toLow, c.toHigh), c.expected, 1e-12)
            << c.value << " from " << c.fromLow << "..." << c.fromHigh;
    }
}

TEST(MapNumber, EvaluatesInTheGivenFloatType) {
    const float p = std::pow(0.5f, 0.8f);
    // The expected value is computed in float with the same formula, so an exact EXPECT_EQ holds
    // only if mapNumber does not widen to double.
    const float expected = (p - 0.0f) * (1.0f - 0.08f) / (1.0f - 0.0f) + 0.08f;
    EXPECT_EQ(mapNumber(p, 0.0f, 1.0f, 0.08f, 1.0f), expected);
    EXPECT_NEAR(mapNumber(p, 0.0f, 1.0f, 0.08f, 1.0f), 0.60840f, 1e-5);
}

TEST(MapNumber, EmptySourceRangePrintsOneLineAndPassesTheValue) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(mapNumber(0.3, 0.2, 0.2, 0.0, 1.0), 0.3);
    EXPECT_EQ(mapNumber(7.0f, 0.0f, 0.0f, 0.0f, 1.0f), 7.0f);
    // The printed value keeps at least one decimal, so 0.0f prints as "0.0".
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "fromLow and fromHigh are both equal to 0.2\n"
              "fromLow and fromHigh are both equal to 0.0\n");
}

TEST(MapNumber, NaNPassesBothComparisons) {
    // NaN fails both clamping comparisons and comes out as NaN.
    EXPECT_TRUE(std::isnan(mapNumber(std::nan(""), 0.0, 1.0, 0.0, 100.0)));
}

TEST(LinearMaps, NormalizeInterpolateAndMap) {
    EXPECT_EQ(normalize(5.0, 2.0, 2.0), 2.0);
    // normalize of 5 over the empty range 2..2 gives 2.0, and interpolating 2.0 over 10..20 gives
    // 10 + 2 × 10 = 30.
    EXPECT_EQ(map(5.0, {2.0, 2.0}, {10.0, 20.0}), 30.0);
    EXPECT_EQ(map(15.0, {10.0, 20.0}, {0.0, 100.0}), 50.0);
    EXPECT_EQ(map(25.0, {10.0, 20.0}, {0.0, 100.0}), 150.0);
    EXPECT_EQ(interpolate(0.25f, 4.0f, 8.0f), 5.0f);
    // 0.25 with a last argument of 2 gives 0.5 = 0.25^(1/2), so a negative normalized value such
    // as -0.5 with 3 yields NaN.
    EXPECT_DOUBLE_EQ(map(0.25, {0.0, 1.0}, {0.0, 1.0}, 2.0), 0.5);
    EXPECT_TRUE(std::isnan(map(-0.5, {0.0, 1.0}, {0.0, 1.0}, 3.0)));
}

TEST(LinearMaps, IntegerMapsDropTheFraction) {
    // 3/4 of 10 is 7.5, and dropping the fraction gives 7. For -3 it gives -7.5, cut to -7.
    EXPECT_EQ(map(3, {0, 4}, {0, 10}), 7);
    EXPECT_EQ(map(-3, {0, 4}, {0, 10}), -7); // towards zero
    // 128/255 × 100 is 50.2, which becomes 50.
    EXPECT_EQ(map<uint8_t>(128, {0, 255}, {0, 100}), 50);
    EXPECT_EQ(map(1, {0, 4}, {0, 16}, 2.0), 8);
    EXPECT_EQ(map<int64_t>(5, {2, 2}, {10, 20}), 30);
}

TEST(LinearMapsDeathTest, IntegerResultOutsideTheTypeStops) {
    // 200 maps to 510, which does not fit in uint8_t, so the process stops.
    EXPECT_DEATH(map<uint8_t>(200, {0, 100}, {0, 255}), "range");
}

TEST(Clamp, FollowsItsTableOfCases) {
    struct Case {
        double value, lower, upper, expected;
    };
    // When lower exceeds upper, the result is lower: both 5 and -5 against 10..0 give 10.
    const Case cases[] = {
        {5, 0, 10, 5},   {12, 0, 10, 10}, {-1, 0, 10, 0},  {5, 10, 0, 10},
        {-5, 10, 0, 10}, {0, 0, 0, 0},    {10, 0, 10, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clamp(c.value, c.lower, c.upper), c.expected)
            << c.value << " in " << c.lower << "..." << c.upper;
        EXPECT_EQ(clamped(c.value, c.lower, c.upper), c.expected);
    }
    EXPECT_EQ(clamp(5, 10, 0), 10);
    EXPECT_EQ(clamped(1.5f, 0.0f, 1.0f), 1.0f);
    // NaN fails both comparisons and passes through as NaN.
    EXPECT_TRUE(std::isnan(clamp(std::nan(""), 0.0, 1.0)));
}
