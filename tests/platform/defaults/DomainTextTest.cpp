/*
 * Tests domainText, which writes a settings dictionary as JSON text, and readDomainText, which
 * parses such text back into values. Values the reader cannot take are dropped one innermost entry
 * at a time and reported as DroppedEntry records. Each record holds the top-level key and a
 * JSON-pointer-style place within its value. The tests also cover how integers past the signed
 * 64-bit range and numbers past a double are read and written back, and which texts fail outright.
 * They check the size and depth limits from StoreLimits, how reportDropped logs many drops, and
 * which values whyNotStorable refuses and why.
 */
#include "platform/defaults/DomainText.hpp"

#include "platform/defaults/StorableValue.hpp"
#include "platform/log/SystemLog.hpp"
#include "tests/support/LoggedTexts.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

using namespace platform::defaults;
using namespace std::string_literals;

namespace platform::defaults {

// Lets gtest print a DroppedEntry in failure messages as its key and its place, instead of raw
// bytes.
void PrintTo(const DroppedEntry& entry, std::ostream* os) {
    *os << entry.key << " at \"" << entry.within << "\"";
}

} // namespace platform::defaults

namespace {

// Builds bracket nesting as text, for example nested(2, "1") gives "[[1]]" and nested(3, "") gives
// "[[[]]]".
std::string nested(int depth, const std::string& inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(DomainText, ValuesOfEveryKindReadBackAsWritten) {
    // One value of each kind, at edges such as INT64_MIN and non-ASCII, escaped text. The
    // "dictionary" entry holds a "$data" key beside another key, so it must read back as a plain
    // dictionary and not as data.
    const PlistValue::Dictionary values{
        {"bool", true},
        {"int", int64_t{INT64_MIN}},
        {"double", 0.1},
        {"string", "Écran \"quoted\""},
        {"data", Data{{0, 255, 16}}},
        {"date", Date{1'767'225'600.25}},
        {"array", PlistValue::Array{1, "two", PlistValue::Array{}}},
        {"dictionary", PlistValue::Dictionary{{"$data", 1}, {"other", 2}}},
    };
    auto text = domainText(values);
    ASSERT_TRUE(text);
    auto reading = readDomainText(*text);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->values, values);
    // A clean round trip drops nothing.
    EXPECT_TRUE(reading->dropped.empty());
}

// A value `levels` arrays deep around the innermost one.
PlistValue nestedValue(int levels, PlistValue innermost) {
    // Each pass wraps the value in a one-element array, so nestedValue(2, 7) is [[7]].
    for (int i = 0; i < levels; ++i) {
        innermost = PlistValue::Array{std::move(innermost)};
    }
    return innermost;
}

// For example repeated("/0", 3) gives "/0/0/0", the place of a value three arrays down.
std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Each case: a file holding one good key and one with an unreadable value somewhere in it;
// only the innermost entry that holds that value is lost.
TEST(DomainText, AnUnreadableValueCostsOnlyItsEntry) {
    struct Case {
        const char* what;
        std::string bad;                 // the value of the key "bad"
        std::optional<PlistValue> kept;  // what "bad" reads as; none: the key is lost
        // An empty string names the value of "bad" itself; "/a/1/b" names a place inside it.
        std::vector<std::string> within; // where each value was dropped
    };
    // A 401-digit integer, far past the largest finite double.
    const std::string fourHundredDigits = "1" + std::string(400, '0');
    // The domain's own object is the first level, so a key's value may hold one level fewer than
    // maxDepth.
    const int deepest = StoreLimits::maxDepth - 1; // levels a key's value may hold
    // In the lone-tag case, dropping the null "x" would leave a dictionary holding only "$data",
    // which would read as a tag. The whole value is therefore lost at "". In the nesting case,
    // every array down to the allowed depth is kept, and only the element below it is dropped.
    const std::vector<Case> cases{
        {"data that is not hex", R"({"$data": "zz"})", {}, {""}},
        {"data of odd length", R"({"$data": "abc"})", {}, {""}},
        {"data that is not text", R"({"$data": 12})", {}, {""}},
        {"a date that is not a number", R"({"$date": "today"})", {}, {""}},
        {"null (how a non-finite number was once written)", "null", {}, {""}},
        {"a number beyond a double", "1e999", {}, {""}},
        {"a negative number beyond a double", "-1e999", {}, {""}},
        {"an integer beyond a double", fourHundredDigits, {}, {""}},
        {"a date beyond a double", R"({"$date": 1e400})", {}, {""}},
        {"a null deep inside",
         R"({"a": [1, {"b": null}, 3]})",
         PlistValue::Dictionary{{"a", PlistValue::Array{1, PlistValue::Dictionary{}, 3}}},
         {"/a/1/b"}},
        {"bad data deep inside",
         R"([[{"$data": "0"}]])",
         nestedValue(1, PlistValue::Array{}),
         {"/0/0"}},
        {"a curve point beyond a double among good ones",
         R"({"A": "{\"average\":0.5,\"target\":0.25}", "B": 1e999, "C": "x"})",
         PlistValue::Dictionary{{"A", R"({"average":0.5,"target":0.25})"}, {"C", "x"}},
         {"/B"}},
        // An array's entries are named by their places in the file, dropped ones counted.
        {"numbers beyond a double in a list",
         R"(["A", -1e999, "B", 2e308])",
         PlistValue::Array{"A", "B"},
         {"/1", "/3"}},
        {"a list of numbers beyond a double alone",
         "[1e999,-1e999,1E+999]",
         PlistValue::Array{},
         {"/0", "/1", "/2"}},
        {"nulls in a list and in a list inside it",
         R"([null, [1, null], null])",
         PlistValue::Array{PlistValue::Array{1}},
         {"/0", "/1/1", "/2"}},
        {"a key spelt with the pointer's own signs",
         R"({"a/b~c": null, "d": 1})",
         PlistValue::Dictionary{{"d", 1}},
         {"/a~1b~0c"}},
        {"a dictionary left as a lone tag", R"({"$data": "00", "x": null})", {}, {""}},
        {"nesting beyond the limit",
         nested(20000, "1"),
         nestedValue(deepest - 1, PlistValue::Array{}),
         {repeated("/0", deepest)}},
    };
    for (const auto& c : cases) {
        // The bad value sits between two good keys, so each case also shows its neighbours survive
        // it.
        const std::string text = R"({"before": 1, "bad": )" + c.bad + R"(, "after": [2]})";
        std::string error;
        auto reading = readDomainText(text, &error);
        ASSERT_TRUE(reading) << c.what << ": " << error;
        PlistValue::Dictionary expected{{"before", 1}, {"after", PlistValue::Array{2}}};
        // With no kept value, the whole "bad" key is expected to be missing from the result.
        if (c.kept) {
            expected.emplace("bad", *c.kept);
        }
        EXPECT_EQ(reading->values, expected) << c.what;
        std::vector<DroppedEntry> dropped;
        // Every drop in a case belongs to the key "bad"; only the place within it differs.
        for (const auto& within : c.within) {
            dropped.push_back({"bad", within});
        }
        EXPECT_EQ(reading->dropped, dropped) << c.what;
        // What is kept writes back as it reads.
        auto written = domainText(reading->values);
        ASSERT_TRUE(written) << c.what;
        // Reading the rewritten text must give the same values, so nothing kept after a drop is
        // unwritable.
        EXPECT_EQ(readDomainText(*written)->values, reading->values) << c.what;
    }
}

// Numbers that fit a double are read as they are, also beside one that does not; integers
// up to the largest unsigned 64-bit one are kept whole, those beyond, of either sign, are
// doubles; text that only looks like a number is text.
TEST(DomainText, NumbersThatFitAreKeptBesideOnesThatDoNot) {
    // Only "huge" is past a double; "tiny" underflows to 0.0 and is kept. 2^63 and UINT64_MAX stay
    // whole as unsigned. 2^64 and -2^63-1 become the nearest doubles, and a date of UINT64_MAX
    // becomes Date 2^64.
    auto reading = readDomainText(
        R"({"huge": 1e999, "big": 1.7976931348623157e308, "tiny": 1e-400, "negative": -0.5,)"
        R"( "text": "1e999 \" 1e999", "count": 12, "past": 9223372036854775808,)"
        R"( "unsigned": 18446744073709551615, "past64": 18446744073709551616,)"
        R"( "below": -9223372036854775809, "when": {"$date": 18446744073709551615}})");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->values, (PlistValue::Dictionary{{"big", 1.7976931348623157e308},
                                                       {"tiny", 0.0},
                                                       {"negative", -0.5},
                                                       {"text", "1e999 \" 1e999"},
                                                       {"count", 12},
                                                       {"past", uint64_t{1} << 63},
                                                       {"unsigned", UINT64_MAX},
                                                       {"past64", 0x1p64},
                                                       {"below", -0x1p63},
                                                       {"when", Date{0x1p64}}}));
    // The number past a double is the only loss, reported at the value itself.
    EXPECT_EQ(reading->dropped, (std::vector<DroppedEntry>{{"huge", ""}}));
}

// Integers are written back as the file spelt them, up to the largest unsigned 64-bit one;
// beyond a 64-bit one, of either sign, as the nearest double.
TEST(DomainText, IntegersAreWrittenBackAsTheyWereRead) {
    // Each pair is the integer as read and as written. Everything from INT64_MIN to UINT64_MAX
    // comes back digit for digit. 2^64 and -2^63-1 come back in the shortest form that reads back
    // as the same double.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "9223372036854775808"},
        {"12345678901234567891", "12345678901234567891"},
        {"18446744073709551615", "18446744073709551615"},
        {"18446744073709551616", "1.8446744073709552e+19"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"-9223372036854775809", "-9.223372036854776e+18"},
    };
    for (const auto& [read, written] : cases) {
        const auto reading = readDomainText(R"({"n": )" + read + "}");
        ASSERT_TRUE(reading) << read;
        // Pins the whole output layout as well: two-space indent, one entry per line, and no
        // trailing newline.
        EXPECT_EQ(domainText(reading->values), "{\n  \"n\": " + written + "\n}") << read;
    }
}

// However many values a file loses, the log names the first few and counts the rest.
TEST(DomainText, ManyUnreadableValuesAreLoggedInAFewLines) {
    // Up to ten drops are each named on a line of their own. With 25, ten are named and one more
    // line counts the other 15.
    const std::vector<std::pair<int, std::vector<std::string>>> cases{
        {2, {"/0", "/1"}},
        {10, {"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}},
        {25, {"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "15 more"}},
    };
    for (const auto& [nulls, logged] : cases) {
        std::string list = "null";
        for (int i = 1; i < nulls; ++i) {
            list += ", null";
        }
        auto reading = readDomainText(R"({"list": [)" + list + "]}");
        ASSERT_TRUE(reading);
        // Clears earlier captured log lines so that only what reportDropped says is counted.
        platform::log::SystemLog::shared().clearCaptured();
        reportDropped("settings.json", reading->dropped);
        const auto said = testsupport::loggedTexts();
        ASSERT_EQ(said.size(), logged.size()) << nulls;
        for (size_t i = 0; i < said.size(); ++i) {
            // Each line must name the place of its own dropped null, in order.
            EXPECT_NE(said[i].find(logged[i]), std::string::npos) << said[i];
        }
    }
}

TEST(DomainText, NestingUpToTheLimitIsKept) {
    const int levels = StoreLimits::maxDepth - 1; // the domain's own object is the first level
    auto reading = readDomainText(R"({"deep": )" + nested(levels, "7") + "}");
    ASSERT_TRUE(reading);
    ASSERT_TRUE(reading->dropped.empty());
    const PlistValue* value = &reading->values.at("deep");
    // Walks down one single-element array per level; a missing level or an extra element fails at
    // its level number.
    for (int i = 0; i < levels; ++i) {
        const auto* array = value->getIf<PlistValue::Array>();
        ASSERT_TRUE(array && array->size() == 1) << "level " << i;
        value = &array->front();
    }
    EXPECT_EQ(*value, PlistValue(7));
}

TEST(DomainText, TextThatIsNotOneObjectDoesNotParse) {
    const std::vector<std::pair<const char*, std::string>> cases{
        {"cut short", R"({"launchCount": 3, "hideMenu)"},
        {"trailing garbage", R"({"a": 1} x)"},
        {"two objects", R"({"a": 1}{"b": 2})"},
        // The parser would end the text at a NUL: what follows one must count as any byte.
        {"a NUL after the object, then more", "{\"a\": 1}\0 {\"b\": 2}"s},
        {"a NUL after the object", "{\"a\": 1}\0"s},
        {"a NUL after a number beyond a double", "{\"a\": 1e999}\0x"s},
        {"a NUL in a string", "{\"a\": \"b\0c\"}"s},
        {"an array", "[1, 2]"},
        {"a number", "3"},
        {"empty", ""},
        {"invalid UTF-8 in a string", "{\"a\": \"\xff\"}"},
        {"a number beyond a double, then a stray word", R"({"a": 1e999 x})"},
        {"a number beyond a double after a leading zero", R"({"a": 01e999})"},
        {"two numbers beyond a double side by side", R"({"a": 1e999-1e999})"},
        {"a number beyond a double, then one cut short", R"({"a": 1e999, "b": 1e})"},
        {"20000 levels deep", nested(20000, "")},
    };
    // Every case must fail and must also fill in a non-empty error message.
    for (const auto& [what, text] : cases) {
        std::string error;
        EXPECT_FALSE(readDomainText(text, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(DomainText, AFileBeyondTheSizeLimitIsNotRead) {
    // The string alone is maxFileBytes long, so the whole text is past the limit, and the error
    // must say it is larger.
    std::string text = R"({"a": ")" + std::string(StoreLimits::maxFileBytes, 'x') + R"("})";
    std::string error;
    EXPECT_FALSE(readDomainText(text, &error));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
}

TEST(StorableValue, ValuesThatCannotBeSavedAndReadBackAreNamed) {
    PlistValue deep = 1;
    // maxDepth arrays around 1, one level deeper than a stored value may go.
    for (int i = 0; i < StoreLimits::maxDepth; ++i) {
        deep = PlistValue::Array{deep};
    }
    // Each refused value is paired with a word its reason must contain. A dictionary holding only
    // "$data" or "$date" is refused because it would read back as a tag. A string of exactly
    // maxValueBytes characters is already too large.
    const std::vector<std::pair<PlistValue, const char*>> refused{
        {"bad \xff", "UTF-8"},
        {"\xc0\xaf", "UTF-8"},         // an overlong slash
        {"\xed\xa0\x80", "UTF-8"},     // a lone surrogate
        {"\xf4\x90\x80\x80", "UTF-8"}, // beyond U+10FFFF
        {"cut \xe2\x82", "UTF-8"},
        // After long plain stretches, at each place in a group of eight bytes.
        {"plain text \xff and more plain text", "UTF-8"},
        {"0123456789abcdef\xff", "UTF-8"},
        {"0123456789abcde\xc0\xaf"
         "0123456789",
         "UTF-8"},
        {"0123456789abcdefg\xed\xa0\x80", "UTF-8"},
        {PlistValue::Dictionary{{"a key long enough\xfe", 1}}, "key"},
        {PlistValue::Dictionary{{"k\xfe", 1}}, "key"},
        {std::numeric_limits<double>::quiet_NaN(), "finite"},
        {-std::numeric_limits<double>::infinity(), "finite"},
        {Date{std::numeric_limits<double>::infinity()}, "date"},
        {PlistValue::Array{1, PlistValue::Array{std::nan("")}}, "finite"},
        {PlistValue::Dictionary{{"$data", "00"}}, "$data"},
        {PlistValue::Dictionary{{"$date", 1.0}}, "$date"},
        {deep, "nested"},
        {std::string(StoreLimits::maxValueBytes, 'x'), "larger"},
    };
    for (const auto& [value, reason] : refused) {
        auto problem = whyNotStorable(value);
        ASSERT_TRUE(problem) << reason;
        EXPECT_NE(problem->find(reason), std::string::npos) << *problem;
    }
    // Multi-byte text, the largest double range, a negative date, and a "$data" key beside another
    // key must all be storable.
    for (const PlistValue& good :
         {PlistValue("Écran ✓ 𝄞"), PlistValue("a long plain text, Écran 𝄞 ✓"), PlistValue(1e308),
          PlistValue(Date{-1}), PlistValue(PlistValue::Dictionary{{"$data", "00"}, {"x", 1}})}) {
        EXPECT_FALSE(whyNotStorable(good));
    }
}

} // namespace
