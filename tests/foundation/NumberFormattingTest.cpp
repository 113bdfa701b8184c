/*
 * Tests the number formatting helpers. str formats float and double with a number of decimals,
 * zero padding and an optional decimal separator. percentStr formats ratios and byte shares.
 * rounded rounds half away from zero, starting from a value's shortest decimal text. Formatters
 * are cached per distinct NumberFormatting key, whose equality and hash keep absent text apart
 * from empty text. Tests that touch the locale or count cached formatters either restore the
 * process state or run in a process of their own.
 */
#include "foundation/NumberFormatting.hpp"

#include "tests/support/OwnProcess.hpp"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kelvara {
namespace {

struct FloatCase {
    double value;
    // Padding is the minimum count of integer digits. The sign goes before the zeros, so -7.25
    // with padding 3 gives "-007.25".
    std::uint8_t decimals;
    std::uint8_t padding;
    std::optional<std::string> separator;
    std::string expected;
};

const auto inf = std::numeric_limits<double>::infinity();

TEST(FloatStr, FormatsDoubleAndFloatAlike) {
    // NaN ignores decimals, padding and separator alike. Infinities print as "∞" with the sign
    // kept.
    const FloatCase cases[] = {{12.3456, 3, 0, std::nullopt, "12.346"},
                               {12.3456, 3, 0, ",", "12,346"},
                               {42.4, 0, 0, std::nullopt, "42"},
                               {42.4, 0, 0, ",", "42"}, // no separator without decimals
                               {7, 0, 3, std::nullopt, "007"},
                               {-7.25, 2, 3, std::nullopt, "-007.25"},
                               {0.5, 3, 0, std::nullopt, "0.500"},
                               {1, 3, 0, std::nullopt, "1.000"},
                               // exact binary ties go to the even digit
                               {0.0625, 3, 0, std::nullopt, "0.062"},
                               {0.1875, 3, 0, std::nullopt, "0.188"},
                               {2.5, 0, 0, std::nullopt, "2"},
                               {3.5, 0, 0, std::nullopt, "4"},
                               {-2.5, 0, 0, std::nullopt, "-2"},
                               // zeros carry no sign
                               {-0.0, 3, 0, std::nullopt, "0.000"},
                               {-0.0001, 3, 0, std::nullopt, "0.000"},
                               {-0.4, 0, 0, std::nullopt, "0"},
                               {1234567.0, 1, 0, std::nullopt, "1234567.0"}, // no grouping
                               {std::nan(""), 3, 4, ",", "NaN"},
                               {inf, 2, 0, std::nullopt, "∞"},
                               {-inf, 2, 0, std::nullopt, "-∞"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(str(c.value, c.decimals, c.padding, c.separator), c.expected);
        // The same case through the float overload must give identical text, so the values are
        // ones whose float rounding lands on the same digits.
        EXPECT_EQ(str(static_cast<float>(c.value), c.decimals, c.padding, c.separator), c.expected);
    }
}

TEST(FloatStr, LargeDoubleKeepsEveryDigit) {
    // Large values print every integer digit, with no exponent notation.
    EXPECT_EQ(str(1e20, 0), "100000000000000000000");
    // The largest double has 309 integer digits, plus the "." and one decimal, for 311 characters.
    EXPECT_EQ(str(std::numeric_limits<double>::max(), 1).size(), 309u + 2u);
}

TEST(FloatStr, IgnoresTheMachineLocale) {
    // A locale with a decimal comma, when the machine has one; the text must not change.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        // Without the comma locale, only the numeric category is set to "C", and the check still
        // runs.
        std::setlocale(LC_NUMERIC, "C");
    }
    EXPECT_EQ(str(0.5f, 3), "0.500");
    // Restores the "C" locale so later tests do not format under it.
    std::setlocale(LC_ALL, "C");
}

// The formatters are kept for the process's life: the test is a process of its own.
TEST(FloatStr, OneFormatterPerDistinctOptions) {
    testsupport::inProcessOfItsOwn([] {
        // The count is read relative to its start, so formatters made before the lambda do not
        // matter.
        const auto before = numberFormatterCacheCount();
        str(1.5f, 5, 2);
        // Float and double with the same decimals and padding share one key, so the two calls add
        // only one formatter.
        str(2.5, 5, 2);
        EXPECT_EQ(numberFormatterCacheCount(), before + 1);
        // Adding a separator makes a distinct key and a second formatter.
        str(1.5f, 5, 2, ",");
        EXPECT_EQ(numberFormatterCacheCount(), before + 2);
        // Equal options must give equal results from numberFormatter, not a fresh formatter each
        // time.
        EXPECT_EQ(numberFormatter({5, 2, std::nullopt, std::nullopt}),
                  numberFormatter({5, 2, std::nullopt, std::nullopt}));
    });
}

TEST(NumberFormattingKey, AbsentTextDiffersFromEmptyText) {
    const NumberFormatting absent{3, 0, std::nullopt, std::nullopt};
    const NumberFormatting empty{3, 0, std::nullopt, ""};
    EXPECT_NE(absent, empty);
    // Hashes must differ too, so absent and empty text do not collide in the cache.
    EXPECT_NE(NumberFormattingHash{}(absent), NumberFormattingHash{}(empty));
}

TEST(PercentStr, FloatsDoublesAndIntegers) {
    EXPECT_EQ(percentStr(1.0f, 4.0f, 1), "25.0%");
    EXPECT_EQ(percentStr(1.0, 3.0, 2), "33.33%");
    EXPECT_EQ(percentStr(1, 8, 1), "12.5%");
    EXPECT_EQ(percentStr(std::uint64_t{3}, std::uint64_t{4}, 0), "75%");
    // Dividing by zero gives "∞%", and 0/0 gives "NaN%" for floats and integers alike.
    EXPECT_EQ(percentStr(5.0, 0.0, 0), "∞%");
    EXPECT_EQ(percentStr(0.0f, 0.0f, 0), "NaN%");
    EXPECT_EQ(percentStr(0, 0, 1), "NaN%");
}

TEST(PercentStr, ByteShareOf255RoundsDown) {
    EXPECT_EQ(percentStr(std::uint8_t{0}), "0%");
    // 128/255 is 50.196%, and rounding down gives "50%".
    EXPECT_EQ(percentStr(std::uint8_t{128}), "50%");
    // 254/255 is 99.6%, but it shows as "99%" because the share rounds down.
    EXPECT_EQ(percentStr(std::uint8_t{254}), "99%");
    EXPECT_EQ(percentStr(std::uint8_t{255}), "100%");
}

struct RoundCase {
    double value;
    std::int64_t scale;
    double expected;
};

TEST(Rounded, HalvesAwayFromZeroFromTheShortestText) {
    // A negative scale rounds to the left of the point: 1234.5 at -2 gives 1200, and 4.9 at -1
    // gives 0 because 4.9 lies below 5. A carry can add a digit, as 99.96 to 1 place gives 100.0.
    const RoundCase cases[] = {
        {1.005, 2, 1.01}, // binary value lies below the half, its shortest text does not
        {2.5, 0, 3.0},      {-2.5, 0, -3.0},    {1.2345, 3, 1.235}, {1234.5, -2, 1200.0},
        {1250.0, -2, 1300}, {-1250, -2, -1300}, {99.96, 1, 100.0},  {0.004, 2, 0.0},
        {0.005, 2, 0.01},   {42.0, 5, 42.0},    {-0.0, 3, 0.0},     {5.0, -1, 10.0},
        {4.9, -1, 0.0},     {4.9, -2, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rounded(c.value, c.scale), c.expected) << c.value << " to " << c.scale;
    }
}

TEST(Rounded, FloatStartsFromItsOwnShortestText) {
    // 0.145f is 0.14499999582767487 as a double; its own shortest text is "0.145".
    EXPECT_EQ(rounded(0.145f, 2), 0.15);
    EXPECT_EQ(rounded(0.145, 2), 0.15);
    // Widening first makes the shortest text 0.14499999582767487, which rounds down to 0.14.
    EXPECT_EQ(rounded(static_cast<double>(0.145f), 2), 0.14);
}

TEST(Rounded, NonFiniteValuesPassThrough) {
    // NaN and infinity come back unchanged.
    EXPECT_TRUE(std::isnan(rounded(std::nan(""), 2)));
    EXPECT_EQ(rounded(inf, 2), inf);
}

TEST(RoundedDeathTest, ScaleBeyond16BitsStops) {
    // A scale of 40000 does not fit in 16 bits, and the process stops with that message.
    EXPECT_DEATH(rounded(1.0, 40000), "16 bits");
}

} // namespace
} // namespace kelvara
