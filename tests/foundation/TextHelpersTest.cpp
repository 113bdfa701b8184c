/*
 * Exercises the text parsing helpers: trimming pasted paths and expanding "~", recognising URLs
 * and file URLs up to a length limit, reading hexadecimal, decimal and integer numbers, and
 * Unicode-aware operations. Those operations cover trimming, counting occurrences under comparison
 * options and locales, full uppercasing, finding character offsets and formatting with "%@"
 * placeholders. HOME is set to a known folder through a test-support helper where "~" matters, and
 * one test writes and then removes a real file in the system temporary folder.
 */
#include "foundation/TextHelpers.hpp"

#include "foundation/TextNumbers.hpp"
#include "foundation/TextPaths.hpp"
#include "foundation/UnicodeText.hpp"
#include "tests/support/EnvironmentVariable.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace kelvara {
namespace {

// trimmedForPath strips surrounding whitespace, commas, quotes and bracket pairs, including nested
// ones as in "([{'x'}])". Text made only of such characters becomes empty.
TEST(TextPaths, TrimsPastedPathsAndExpandsTheHomeFolder) {
    EXPECT_EQ(trimmedForPath(" \"/tmp/my file.txt\", "), "/tmp/my file.txt");
    EXPECT_EQ(trimmedForPath("([{'x'}])"), "x");
    EXPECT_EQ(trimmedForPath(" ,\t\n"), "");
    // HOME points at a fixed folder so that expanding "~" has a known result.
    const testsupport::EnvironmentVariable home("HOME", "/home/tester");
    EXPECT_EQ(filePath("'~/notes/a b'"), FilePath("/home/tester/notes/a b"));
    EXPECT_EQ(filePath("~"), FilePath("/home/tester"));
    // A tilde that does not start the path is left as it is.
    EXPECT_EQ(filePath("/a/~b"), FilePath("/a/~b"));
    // A "~name" prefix that matches no user is kept literally instead of failing.
    EXPECT_EQ(filePath("~no-such-user-here/x"), FilePath("~no-such-user-here/x"));
    EXPECT_EQ(filePath(""), std::nullopt);
    // The length limit applies to the text as given, before trimming. These 4097 characters are
    // rejected even though only 4095 remain after trimming, while 4096 plain characters pass.
    EXPECT_EQ(filePath(" " + std::string(4095, 'a') + " "), std::nullopt); // 4097 characters
    EXPECT_TRUE(filePath(std::string(4096, 'a')).has_value());
}

TEST(TextPaths, ExistingPathsOnly) {
    const auto path = std::filesystem::temp_directory_path() / "kelvara-text-paths-test";
    std::ofstream(path) << "x";
    EXPECT_EQ(existingFilePath("\"" + path.string() + "\""), path);
    EXPECT_TRUE(kelvara::exists(path));
    std::filesystem::remove(path);
    EXPECT_EQ(existingFilePath(path.string()), std::nullopt);
    EXPECT_FALSE(kelvara::exists(path));
}

TEST(TextURLs, UrlNeedsAColonAndValidText) {
    struct Case {
        std::string text;
        std::optional<std::string> expected; // the URL's text
    };
    const std::vector<Case> cases{
        {" \"https://example.com/a?b=c#d\", ", "https://example.com/a?b=c#d"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"example", std::nullopt},                 // no colon
        {"example.com/path", std::nullopt},        // no colon either
        {"https://exa mple.com", std::nullopt},    // a space inside is no URL
        {"https://example.com/%zz", std::nullopt}, // a broken escape
        {"https://" + std::string(10232, 'a'), "https://" + std::string(10232, 'a')},
        {"https://" + std::string(10233, 'a'), std::nullopt}, // 10241 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto parsed = url(c.text);
        // Both sides are compared as optional text, so a rejected input must match an expected
        // nullopt.
        EXPECT_EQ(parsed ? std::optional(parsed->absoluteString()) : std::nullopt, c.expected);
    }
    // The host keeps its case and the port is not part of it. path() is percent-decoded, so "%20"
    // reads back as a space.
    const auto https = url("https://Example.com:8080/a%20b/c");
    ASSERT_TRUE(https);
    EXPECT_EQ(https->scheme(), "https");
    EXPECT_EQ(https->host(), "Example.com");
    EXPECT_EQ(https->path(), "/a b/c");
    EXPECT_FALSE(https->isFileURL());
}

// fileURL takes a quoted file URL as it is, or turns a plain path into one.
TEST(TextURLs, FileUrlTakesFileUrlsAndPaths) {
    const auto parsed = fileURL("'file:///tmp/x'");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->absoluteString(), "file:///tmp/x");
    EXPECT_TRUE(parsed->isFileURL());
    EXPECT_EQ(parsed->host(), "");
    EXPECT_EQ(parsed->path(), "/tmp/x");

    const auto fromPath = fileURL(" /tmp/no such file/ä%.txt ");
    ASSERT_TRUE(fromPath);
    // Path text is percent-encoded on the way in: space becomes %20, "ä" becomes its two UTF-8
    // bytes %C3%A4, and "%" becomes %25. path() gives back the decoded form.
    EXPECT_EQ(fromPath->absoluteString(), "file:///tmp/no%20such%20file/%C3%A4%25.txt");
    EXPECT_EQ(fromPath->path(), "/tmp/no such file/ä%.txt");

    const auto folder = fileURL(std::filesystem::temp_directory_path().string());
    ASSERT_TRUE(folder);
    // For a path naming an existing folder, the URL gains a trailing slash.
    EXPECT_TRUE(folder->absoluteString().ends_with("/")); // an existing folder

    const auto relative = fileURL("notes.txt");
    ASSERT_TRUE(relative);
    // A relative path is resolved against the current working directory.
    EXPECT_EQ(relative->path(), (std::filesystem::current_path() / "notes.txt").string());

    EXPECT_EQ(fileURL("file://"), std::nullopt);
    EXPECT_EQ(fileURL(" \"file://\" "), std::nullopt);
    EXPECT_EQ(fileURL("  "), std::nullopt);
    // A space is accepted in a plain path but not inside text that is already a file URL.
    EXPECT_EQ(fileURL("file:///a b"), std::nullopt); // a file URL must itself be valid
    // The limit counts the path's characters: "/" plus 10240 letters is 10241 and fails, while
    // 10240 in all passes.
    EXPECT_EQ(fileURL("/" + std::string(10240, 'a')), std::nullopt);
    EXPECT_TRUE(fileURL("/" + std::string(10239, 'a')).has_value());
}

// In strict mode a marker is required: a "0x" prefix, an "x" prefix or an "h" suffix. Only
// lowercase "x" counts, so "0X1F" fails. Non-strict mode also takes bare digits. A sign may come
// before the digits or after the prefix. Values must fit int64: 8000000000000000 overflows as a
// positive value but is exactly INT64_MIN when negated.
TEST(TextNumbers, ParseHex) {
    struct Case {
        const char* text;
        bool strict;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"0x1F", true, 31},
        {"1Fh", true, 31},
        {"x10", true, 16},
        {"1F", true, {}},
        {"1F", false, 31},
        {"0x", false, {}},
        {"0xff", false, 255},
        {"xh", false, {}},
        {"-1A", false, -26},
        {"0x-1", false, -1},
        {"0x1G", true, {}},
        {" 1", false, {}},
        {"7fffffffffffffff", false, INT64_MAX},
        {"8000000000000000", false, {}},
        {"-8000000000000000", false, INT64_MIN},
        {"0X1F", true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseHex(c.text, c.strict), c.expected) << c.text << " strict " << c.strict;
    }
}

// A comma is read as the decimal point. A comma used as a thousands separator, as in "1,000.5", is
// rejected.
TEST(TextNumbers, FloatsReadCommasAsPoints) {
    EXPECT_EQ(asDouble("3,5"), 3.5);
    EXPECT_EQ(asDouble("1,000.5"), std::nullopt);
    EXPECT_EQ(asDouble("-0.25"), -0.25);
    EXPECT_EQ(asDouble("+2"), 2.0);
    EXPECT_EQ(asDouble("1e3"), 1000.0);
    // Empty text, surrounding spaces, doubled signs and an exponent too large for a double all
    // yield nullopt.
    EXPECT_EQ(asDouble(""), std::nullopt);
    EXPECT_EQ(asDouble(" 1"), std::nullopt);
    EXPECT_EQ(asDouble("1 "), std::nullopt);
    EXPECT_EQ(asDouble("+-1"), std::nullopt);
    EXPECT_EQ(asDouble("1e999"), std::nullopt);
    EXPECT_EQ(asFloat("0,1"), 0.1f);
}

// Each width is range-checked on its own. "-0" is accepted even for unsigned types, and the int64
// and uint64 extremes parse exactly while one past them fails.
TEST(TextNumbers, IntegersOfEveryWidth) {
    EXPECT_EQ(asInteger<std::uint8_t>("255"), 255);
    EXPECT_EQ(asInteger<std::uint8_t>("256"), std::nullopt);
    EXPECT_EQ(asInteger<std::uint8_t>("-1"), std::nullopt);
    EXPECT_EQ(asInteger<std::uint8_t>("-0"), 0);
    EXPECT_EQ(asInteger<std::int8_t>("-128"), -128);
    EXPECT_EQ(asInteger<std::int8_t>("-129"), std::nullopt);
    EXPECT_EQ(asInteger<std::int8_t>("+127"), 127);
    EXPECT_EQ(asInteger<std::int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(asInteger<std::int64_t>("9223372036854775808"), std::nullopt);
    EXPECT_EQ(asInteger<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(asInteger<std::uint64_t>("18446744073709551616"), std::nullopt);
    // Empty text, a lone sign, a decimal point, spaces, a hex prefix and doubled signs all give
    // nullopt.
    for (const char* bad : {"", "+", "-", "1.0", " 1", "1 ", "0x1", "+-1", "--1"}) {
        EXPECT_EQ(asInteger<std::int32_t>(bad), std::nullopt) << bad;
    }
}

TEST(TextHelpers, Transformations) {
    // Trimming covers Unicode whitespace, including the no-break space U+00A0 and the ideographic
    // space U+3000.
    EXPECT_EQ(trimmed("\u00A0 \t x y \n\u3000"), "x y");
    EXPECT_EQ(trimmed(" \n "), "");
    EXPECT_EQ(replacingFirstOccurrence("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(replacingFirstOccurrence("abc", "x", "+"), "abc");
    // Words split before each uppercase letter and the first letter is capitalised, so consecutive
    // capitals become one-letter words ("HTTP" gives "H T T P"). Leading and trailing spaces are
    // dropped, but an inner space followed by a split yields two spaces.
    EXPECT_EQ(titleCasedWords("brightnessKeysEnabled"), "Brightness Keys Enabled");
    EXPECT_EQ(titleCasedWords("HTTPServer"), "H T T P Server");
    EXPECT_EQ(titleCasedWords("  hello WORLD "), "Hello  W O R L D");
}

// Matches do not overlap by default, so "aa" occurs twice in "aaaa"; with overlapping it is
// counted at 3 starts. An absent or empty target gives 0. The range pair is a half-open character
// span: 1..9 and 0..8 each hold two whole "abc".
TEST(TextHelpers, Occurrences) {
    EXPECT_EQ(occurrences("aaaa", "aa"), 2);
    EXPECT_EQ(occurrences("aaaa", "aa", true), 3);
    EXPECT_EQ(occurrences("aaaa", std::nullopt), 0);
    EXPECT_EQ(occurrences("aaaa", ""), 0);
    EXPECT_EQ(occurrences("abcabcabc", "abc", false, 0, std::pair{1, 9}), 2);
    EXPECT_EQ(occurrences("abcabcabc", "abc", false, 0, std::pair{0, 8}), 2);
    // "é" composed and decomposed are the same character.
    EXPECT_EQ(occurrences("caf\u00E9 cafe\u0301", "caf\u00E9"), 2);
}

// Each row counts the target under one set of CompareOptions flags and an optional locale.
// Anchored counts only consecutive matches from the start. Backwards counts the last match only.
// The root locale folds "I" to "i", while tr_TR keeps them apart but matches "İ" with "i".
TEST(TextHelpers, OccurrencesFollowTheComparisonOptionsAndLocale) {
    struct Case {
        const char* name;
        const char* text;
        const char* target;
        bool overlapping;
        CompareOptions options;
        std::optional<std::string> locale;
        std::int64_t expected;
    };
    const std::vector<Case> cases{
        {"case matters by default", "Brightness brightness", "brightness", false, 0, {}, 1},
        {"case-insensitive", "Brightness BRIGHTNESS", "brightness", false, caseInsensitive, {}, 2},
        {"case-insensitive beyond ASCII", "ÄRGER ärger", "ärger", false, caseInsensitive, {}, 2},
        {"literal keeps decomposed apart",
         "caf\u00E9 cafe\u0301",
         "caf\u00E9",
         false,
         literal,
         {},
         1},
        {"diacritics matter by default", "résumé resume", "resume", false, 0, {}, 1},
        {"diacritic-insensitive", "résumé resume", "resume", false, diacriticInsensitive, {}, 2},
        {"width matters by default", "\uFF21\uFF22 AB", "AB", false, 0, {}, 1},
        {"width-insensitive", "\uFF21\uFF22 AB", "AB", false, widthInsensitive, {}, 2},
        {"half-width katakana", "\uFF76 \u30AB", "\u30AB", false, widthInsensitive, {}, 2},
        {"anchored stops at the first gap", "aaXaa", "a", false, anchored, {}, 2},
        {"anchored needs a match at the start", "Xaa", "a", false, anchored, {}, 0},
        {"backwards finds the last match and stops", "abab", "ab", false, backwards, {}, 1},
        {"backwards anchored at the end", "abXab", "ab", false, backwards | anchored, {}, 1},
        {"root locale folds I to i", "I i", "i", false, caseInsensitive, {}, 2},
        {"Turkish keeps dotless I apart from i", "I i", "i", false, caseInsensitive, "tr_TR", 1},
        {"Turkish dotted capital I is i", "\u0130 i", "i", false, caseInsensitive, "tr_TR", 2},
        {"options and overlapping together", "AaAa", "aa", true, caseInsensitive, {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The default range is passed so the whole text is searched for each row.
        EXPECT_EQ(
            occurrences(c.text, std::string(c.target), c.overlapping, c.options, {}, c.locale),
            c.expected);
    }
    // Within the range 1..5, "Aa aA" becomes "a aA", which leaves one case-insensitive match.
    EXPECT_EQ(occurrences("Aa aA", "aa", false, caseInsensitive, std::pair{1, 5}), 1);
}

// Full case mapping can lengthen text: "ß" becomes "SS", the ligature "ﬁ" becomes "FI" and "ŉ"
// becomes "ʼN". The result does not depend on locale, and input that is not UTF-8 comes back
// unchanged.
TEST(TextHelpers, UppercasedUsesFullCaseMapping) {
    EXPECT_EQ(uppercased("straße"), "STRASSE");
    EXPECT_EQ(uppercased("über"), "ÜBER");
    EXPECT_EQ(uppercased("ǆ ﬁ ŉ"), "Ǆ FI ʼN");
    EXPECT_EQ(uppercased("i"), "I"); // locale-independent: no Turkish dotted capital
    EXPECT_EQ(uppercased("1-[]"), "1-[]");
    EXPECT_EQ(uppercased("a\xFF"
                         "b"),
              "a\xFF"
              "b"); // not UTF-8: unchanged
}

// The result is a character offset, not a byte offset. "é" and the emoji with its skin-tone
// modifier each count as one. A decomposed "e" plus accent matches a precomposed "é" at offset 3,
// and the match is case-sensitive.
TEST(TextHelpers, OffsetOfTextCountsCharacters) {
    EXPECT_EQ(offsetOfText("hello", "llo"), 2);
    EXPECT_EQ(offsetOfText("héllo", "llo"), 2);
    EXPECT_EQ(offsetOfText("👍🏽 ok", "ok"), 2);
    EXPECT_EQ(offsetOfText("cafe\u0301!", "\u00E9!"), 3);
    EXPECT_EQ(offsetOfText("hello", "L"), std::nullopt);
}

// "%@" takes the arguments in order, while "%2$@" picks one by position. "%%" becomes "%", a bool
// prints as "true" and a double keeps ".0". A placeholder with no argument prints nothing, and
// other specifiers such as "%d" are left in place.
TEST(TextHelpers, FormattedTakesArgumentsAsObjects) {
    EXPECT_EQ(formatted("%@ + %@ = %@", 1, 2.5, std::string("three")), "1 + 2.5 = three");
    EXPECT_EQ(formatted("%2$@ %1$@ 100%%", "a", "b"), "b a 100%");
    EXPECT_EQ(formatted("[%@]", true), "[true]");
    EXPECT_EQ(formatted("%@ %@", 1.0), "1.0 ");
    EXPECT_EQ(formatted("%d stays", 3), "%d stays");
}

} // namespace
} // namespace kelvara
