/*
 * Checks the foundation string helpers against fixed expectations: filename sanitising,
 * character-based indexing and slicing, offset lookup, the ASCII alphanumeric list, character-set
 * ordering, and JSON encoding and decoding. Each test feeds literal inputs and compares results
 * directly. The JSON helpers report failure as an empty optional, so those tests compare against
 * std::nullopt.
 */
#include "foundation/StringHelpers.hpp"

#include "foundation/CharacterSet.hpp"

#include <gtest/gtest.h>
#include <map>

namespace kelvara {
namespace {

// The table pins down which bytes become "_". Slash, colon, angle brackets, tab, newline, NUL,
// 0x1F and the punctuation in the fifth row are replaced. Backslash, question mark, carriage
// return, DEL, percent, non-ASCII letters and dots inside a longer name pass through. A name made
// only of dots is replaced whole, so ".." becomes "__".
TEST(SafeFilename, ReplacesForbiddenCharacters) {
    // The NUL case is built with an explicit length of 5; without it the literal would end at the
    // embedded NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b:c", "a_b_c"},
        {"plan: 1/2 <final>", "plan_ 1_2 _final_"},
        {"\\?", "\\?"},
        {"a\tb\nc\rd", "a_b_c\rd"},
        {"{}*|$#&^;'\"`", "____________"},
        {std::string("x\0y\x1F\x7F", 5), "x_y_\x7F"},
        {"100% ok", "100% ok"},
        {"café", "café"},
        {".hidden", ".hidden"},
        {"a..b", "a..b"},
        {".", "_"},   // a "safe" name never names the folder itself
        {"..", "__"}, // or its parent
        {"...", "___"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        // Streaming the input into the failure message shows which row of the table failed.
        EXPECT_EQ(safeFilename(text), expected) << text;
    }
}

// Offsets count characters and clamp to the text. 9 past the end gives the last character,
// negative offsets count back from the end so -1 is "c", and -9 clamps to the first.
TEST(StringHelpers, CharacterAtSignedOffsets) {
    const std::map<std::int64_t, std::string> cases = {{0, "a"},  {1, "b"},  {2, "c"}, {9, "c"},
                                                       {-1, "c"}, {-3, "a"}, {-9, "a"}};
    for (const auto& [at, expected] : cases) {
        EXPECT_EQ(character("abc", at), expected) << at;
    }
    // A character is a whole grapheme here: "e" plus its combining accent is offset 0, so offset 1
    // is the flag pair, not the accent.
    EXPECT_EQ(character("e\u0301🇫🇷x", 1), "🇫🇷");
    EXPECT_EQ(character("", 0), "");
}

TEST(StringHelpers, SubstringByOffsets) {
    // The upper offset is exclusive: offsets 1 to 3 take characters 1 and 2, "el".
    EXPECT_EQ(substring("hello", 1, 3), "el");
    EXPECT_EQ(substring("hello", 3, 10), "hello");
    EXPECT_EQ(substring("hello", 3, 6), "llo");
    EXPECT_EQ(substring("hello", 2, 2), "");
    // Slicing counts each flag, itself two code points, as one character.
    EXPECT_EQ(substring("🇫🇷🇩🇪🇮🇹", 1, 2), "🇩🇪");
    // A lower offset above the upper one aborts with a message containing "lower".
    EXPECT_DEATH(substring("hello", 3, 2), "lower");
}

TEST(StringHelpers, Offsets) {
    EXPECT_EQ(offset("hello", "l"), 2);
    EXPECT_EQ(offset("hello", "z"), std::nullopt);
    // "é" followed by a combining acute forms one character, so the standalone "e" sits at
    // character offset 2.
    EXPECT_EQ(offset("né\u0301e", "e"), 2);
    const std::string text = "añb";
    // offsetOfIndex turns a byte index into a character offset: "ñ" takes two bytes, so 'b' at
    // byte 3 maps to offset 2.
    EXPECT_EQ(offsetOfIndex(text, text.find('b')), 2);
}

// The list holds the digits first and then the letters, 36 in all; the set holds the same members
// and excludes uppercase.
TEST(StringHelpers, AsciiLowercaseAlphanumerics) {
    const auto& list = asciiLowercaseAlphanumerics();
    ASSERT_EQ(list.size(), 36u);
    EXPECT_EQ(list[0], "0");
    EXPECT_EQ(list[1], "1");
    EXPECT_EQ(list[9], "9");
    EXPECT_EQ(list[10], "a");
    EXPECT_EQ(list.back(), "z");
    EXPECT_EQ(asciiLowercaseAlphanumericsSet().size(), 36u);
    EXPECT_TRUE(asciiLowercaseAlphanumericsSet().contains("q"));
    EXPECT_FALSE(asciiLowercaseAlphanumericsSet().contains("Q"));
}

TEST(CharacterSet, MembersAscending) {
    const auto digits = CharacterSet::decimalDigits();
    const auto characters = digits.characters();
    // characters() returns members in ascending code-point order, which puts the ten ASCII digits
    // at the front.
    ASSERT_GT(characters.size(), 10u); // other scripts' digits follow the ASCII ones
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(characters[static_cast<size_t>(i)], std::string(1, static_cast<char>('0' + i)));
    }
    EXPECT_TRUE(digits.contains(U'\u0663')); // ARABIC-INDIC DIGIT THREE
    const auto points = CharacterSet::lowercaseLetters().codePoints();
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end()));
    EXPECT_EQ(points.front(), static_cast<std::uint32_t>('a'));
}

// The nlohmann macro gives the JSON mapping for both fields, and the defaulted == lets EXPECT_EQ
// compare decoded values.
struct Setting {
    std::string key;
    int value = 0;
    bool operator==(const Setting&) const = default;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE(Setting, key, value)
};

// Encoding produces compact text with no spaces. Decoding accepts spacing in the input, as the map
// case shows.
TEST(JsonText, EncodesAndDecodes) {
    EXPECT_EQ(jsonString(Setting{"level", 3}), R"({"key":"level","value":3})");
    EXPECT_EQ(decodeJSON<Setting>(R"({"key":"level","value":3})"), (Setting{"level", 3}));
    EXPECT_EQ(jsonString(std::vector<int>{1, 2}), "[1,2]");
    using Map = std::map<std::string, double>;
    EXPECT_EQ(decodeJSON<Map>(R"({"a": 0.5})"), (Map{{"a", 0.5}}));
    EXPECT_EQ(jsonString(std::string("ok \"quoted\"")), R"("ok \"quoted\"")");
}

// Each failure yields nullopt rather than throwing: invalid UTF-8 while encoding, text that is not
// JSON, a field of the wrong type, an array where an int is expected, and empty input.
TEST(JsonText, FailuresAreAbsent) {
    EXPECT_EQ(jsonString(std::string("\xFF")), std::nullopt); // no UTF-8
    EXPECT_EQ(decodeJSON<Setting>("not json"), std::nullopt);
    EXPECT_EQ(decodeJSON<Setting>(R"({"key": 1, "value": 3})"), std::nullopt);
    EXPECT_EQ(decodeJSON<int>("[1]"), std::nullopt);
    EXPECT_EQ(decodeJSON<int>(""), std::nullopt);
}

} // namespace
} // namespace kelvara
