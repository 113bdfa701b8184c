/*
 * Checks the numeric helpers against hand-worked tables: float truncation and two roundings,
 * narrowing, the Number wrapper's floating kind, byte order, a non-negative modulo, the or_
 * fallbacks and size comparisons. Each death test runs its call in a child process and only needs
 * its expected fragment to appear in the message the child stops with.
 */
#include "foundation/NumericConversions.hpp"

#include "foundation/Fallbacks.hpp"
#include "foundation/SizeHelpers.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <vector>

namespace kelvara {
namespace {

// asInt cuts toward zero (-2.5 gives -2) and roundedInt rounds halves away from zero (-0.5 gives
// -1). Each evenRoundedInt value in the table is the roundedInt value moved one step further from
// zero when it is odd: 2.6 rounds to 3 and then 4, while 2.4 rounds to 2 and stays.
TEST(FloatConversions, RoundingAndTruncation) {
    struct Case {
        double value;
        std::int64_t asInt, roundedInt, evenRoundedInt;
    };
    const Case cases[] = {
        {2.4, 2, 2, 2},
        {2.6, 2, 3, 4},
        {3.0, 3, 3, 4},
        {-3.0, -3, -3, -4},
        {0.5, 0, 1, 2},
        {-0.5, 0, -1, -2},
        {-2.5, -2, -3, -4},
        {-0.0, 0, 0, 0},
        {0x1p60, 1152921504606846976, 1152921504606846976, 1152921504606846976},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(asInt(c.value), c.asInt);
        EXPECT_EQ(roundedInt(c.value), c.roundedInt);
        EXPECT_EQ(evenRoundedInt(c.value), c.evenRoundedInt);
        // 0x1p60 is 2 to the 60th and is exact as a float too, so the float overload must give the
        // same integers as the double one.
        EXPECT_EQ(roundedInt(static_cast<float>(c.value)), c.roundedInt);
    }
}

// Out-of-range values clamp in these cases: 1e12 gives 255 and -3.0 gives 0. Fractions near the
// top are dropped (65535.9 gives 65535), yet asInt8 of 126.5 gives 127.
TEST(FloatConversions, NarrowTargets) {
    EXPECT_EQ(asByte(255.5), 255);
    EXPECT_EQ(asByte(-3.0), 0);
    EXPECT_EQ(asByte(127.4f), 127);
    EXPECT_EQ(asByte(1e12), 255);
    EXPECT_EQ(asInt8(-40.0), 0);
    EXPECT_EQ(asInt8(126.5), 127);
    EXPECT_EQ(asUInt16(65535.9), 65535);
    EXPECT_EQ(asUInt16(-0.9), 0);
    EXPECT_EQ(asUInt32(4294967295.5), 4294967295u);
    EXPECT_EQ(asInt16(-32768.9), -32768);
    EXPECT_EQ(asInt32(-2147483648.5), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(asFloat(0.1), 0.1f);
    EXPECT_EQ(asDouble(0.1f), static_cast<double>(0.1f));
}

// 16777217 is 2 to the 24th plus one. Stored as float64 it reads back exactly, and only floatValue
// narrows it to 16777216. Equality compares the kind as well, so 0.5f and 0.5 differ even though
// both are exact.
TEST(NumberObjects, KeepThirtyTwoAndSixtyFourBitFloatsApart) {
    struct Case {
        const char* form;
        Number number;
        Number::Kind kind;
        double value; // what the number reads back as a 64-bit float
    };
    const std::vector<Case> cases{
        {"Float", asNumber(0.1f), Number::Kind::float32, 0.100000001490116119384765625},
        {"Double", asNumber(0.1), Number::Kind::float64, 0.1},
        {"CGFloat narrows", cgFloatAsNumber(0.1), Number::Kind::float32,
         0.100000001490116119384765625},
        {"integer as Double", asNumber(16777217), Number::Kind::float64, 16777217.0},
        {"unsigned 64-bit", asNumber(std::numeric_limits<std::uint64_t>::max()),
         Number::Kind::float64, 18446744073709551616.0},
        {"negative integer", asNumber(std::int8_t{-7}), Number::Kind::float64, -7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(c.number.kind(), c.kind);
        EXPECT_EQ(c.number.doubleValue(), c.value);
    }
    EXPECT_EQ(asNumber(0.1f).floatValue(), 0.1f);
    EXPECT_EQ(asNumber(16777217).floatValue(), 16777216.0f); // read back narrowed on request
    EXPECT_EQ(cgFloatAsNumber(0.1), asNumber(0.1f));
    EXPECT_NE(asNumber(0.1f), asNumber(0.1));
    EXPECT_NE(asNumber(0.5f), asNumber(0.5)); // same value, different kind
}

// 1e19 is past the largest int64, which is about 9.22e18. The other values lie just outside their
// targets' ranges.
TEST(FloatConversionsDeathTest, ValuesBeyondTheLimitsStop) {
    EXPECT_DEATH(asInt(std::nan("")), "finite");
    EXPECT_DEATH(asInt(1e19), "64-bit");
    EXPECT_DEATH(asByte(std::numeric_limits<double>::infinity()), "finite");
    EXPECT_DEATH(asInt8(127.5), "127");
    EXPECT_DEATH(asUInt16(65536.0), "asUInt16");
    EXPECT_DEATH(asUInt32(-1.0), "asUInt32");
    EXPECT_DEATH(asInt16(32768.0f), "asInt16");
    EXPECT_DEATH(asInt32(2147483648.0), "asInt32");
}

// Negative inputs clamp to 0 for unsigned targets, and asInt32 clamps 64-bit signed values of ±3e9
// to its limits. The death test below stops on asUInt8(256) instead.
TEST(IntegerConversions, ClampAndWiden) {
    EXPECT_EQ(asUInt8(-5), 0);
    EXPECT_EQ(asUInt8(255), 255);
    EXPECT_EQ(asUInt16(std::int64_t{-1}), 0);
    EXPECT_EQ(asUInt64(std::numeric_limits<std::int64_t>::min()), 0u);
    EXPECT_EQ(asInt32(3000000000LL), 2147483647);
    EXPECT_EQ(asInt32(-3000000000LL), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(asInt8(-128), -128);
    EXPECT_EQ(asInt(std::uint32_t{4000000000u}), 4000000000LL);
    EXPECT_EQ(asDouble(std::numeric_limits<std::uint64_t>::max()), 18446744073709551616.0);
    EXPECT_EQ(asFloat(16777217), 16777216.0f);
    EXPECT_EQ(decimalText(-42), "-42");
    EXPECT_EQ(decimalText(std::uint64_t{18446744073709551615u}), "18446744073709551615");
}

TEST(IntegerConversionsDeathTest, ValuesBeyondTheLimitsStop) {
    EXPECT_DEATH(asUInt8(256), "unsigned");
    EXPECT_DEATH(asInt8(128), "fit");
    EXPECT_DEATH(asInt16(-32769), "fit");
    EXPECT_DEATH(asInt64(std::numeric_limits<std::uint64_t>::max()), "fit");
    EXPECT_DEATH(asInt32(std::numeric_limits<std::uint64_t>::max()), "fit");
}

// 258 is 0x0102, so the low byte 2 comes first and 1 comes second. The top byte of
// 0xFF00000000000000 lands at index 7.
TEST(Bytes, LeastSignificantFirst) {
    EXPECT_EQ(bytes(258), (std::array<std::uint8_t, 8>{2, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytes(1), (std::array<std::uint8_t, 8>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytes(0xFF00000000000000ULL)[7], 0xFF);
}

// In C++, -1 % 5 is -1, which is moved up to 4. For int8, -128 % 127 is -1, which is moved to 126
// without leaving the type.
TEST(PositiveModulo, MovesRemaindersIntoRange) {
    EXPECT_EQ(positiveModulo(-1, 5), 4);
    EXPECT_EQ(positiveModulo(7, 5), 2);
    EXPECT_EQ(positiveModulo(-10, 5), 0);
    EXPECT_EQ(positiveModulo(std::int8_t{-128}, std::int8_t{127}), 126);
    EXPECT_DEATH(positiveModulo(3, 0), "modulus");
}

// Zero, negative zero, empty optionals, and optionals holding zero or an empty string or map all
// take the fallback; NaN does not. With an optional fallback the result stays optional, which is
// why an optional zero falling back on an empty one gives nullopt.
TEST(Fallbacks, EmptyValuesFallBack) {
    EXPECT_EQ(or_(0.0, 2.0), 2.0);
    EXPECT_EQ(or_(-0.0f, 2.0f), 2.0f);
    EXPECT_TRUE(std::isnan(or_(std::nan(""), 2.0)));
    EXPECT_EQ(or_(std::optional<double>(-0.0), 3.0), 3.0);
    EXPECT_EQ(or_(std::optional<double>(), 3.0), 3.0);
    EXPECT_EQ(or_(std::optional<double>(1.5), 3.0), 1.5);
    EXPECT_EQ(or_(0, 7), 7);
    EXPECT_EQ(or_(std::optional<std::uint8_t>(), std::uint8_t{9}), 9);
    EXPECT_EQ(or_(std::optional<std::int32_t>(0), std::optional<std::int32_t>()), std::nullopt);
    EXPECT_EQ(or_(std::optional<std::int32_t>(4), std::optional<std::int32_t>(5)), 4);
    EXPECT_EQ(or_(std::optional<std::string>(""), "x"), "x");
    EXPECT_EQ(or_(std::optional<std::string>("a"), "x"), "a");
    using Map = std::map<std::string, int>;
    EXPECT_EQ(or_(std::optional<Map>(Map{}), Map{{"k", 1}}), (Map{{"k", 1}}));
    EXPECT_EQ(or_(std::optional<std::vector<int>>(), std::vector<int>{1}), std::vector<int>{1});
    EXPECT_EQ(or_(std::optional<std::vector<int>>(std::vector<int>{2}), std::vector<int>{1}),
              std::vector<int>{2});
}

struct Size {
    double width = 0;
    double height = 0;
};

// The strict tests need both sides to agree, so 100×50 and 50×100 are neither smaller nor greater
// than each other, and both non-strict tests hold for that pair.
TEST(SizeHelpers, OrderNeedsBothSidesSmaller) {
    const Size wide{100, 50}, tall{50, 100}, small{10, 10};
    EXPECT_FALSE(isSmaller(wide, tall));
    EXPECT_FALSE(isGreater(wide, tall));
    EXPECT_TRUE(isAtMost(wide, tall));
    EXPECT_TRUE(isAtLeast(wide, tall));
    EXPECT_TRUE(isSmaller(small, wide));
    EXPECT_FALSE(isAtLeast(small, wide));
    EXPECT_EQ(area(wide), 5000.0);
}

// 3 × 1.0 gives the odd 3, which evenScaled moves to 4. description cuts each side toward zero, so
// -3.9 shows as -3.
TEST(SizeHelpers, EvenScaledAndDescription) {
    const auto scaled = evenScaled(Size{101, 33}, 1.5);
    EXPECT_EQ(scaled.width, 152.0); // 151.5 rounds to 152
    EXPECT_EQ(scaled.height, 50.0); // 49.5 rounds to 50
    EXPECT_EQ(evenScaled(Size{3, 5}, 1.0).width, 4.0);
    EXPECT_EQ(description(Size{1920.7, 1080.2}), "1920×1080");
    EXPECT_EQ(description(Size{-3.9, 0}), "-3×0");
}

} // namespace
} // namespace kelvara
