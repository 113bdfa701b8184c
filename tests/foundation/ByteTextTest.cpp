/*
 * Checks the conversions from bytes to text: hex for single bytes and sequences, printable
 * characters, printf formatting with one conversion, base64, UTF-8 decoding, percent-encoding, and
 * str, which picks one of these from its flags. Death checks confirm that formatted aborts on
 * formats it cannot use.
 */
#include "foundation/ByteText.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using ByteList = std::vector<std::uint8_t>;

// printable gives the character itself for 32 through 126, and two lowercase hex digits otherwise:
// 127 gives 7f, 31 gives 1f, 200 gives c8.
TEST(ByteText, SingleBytes) {
    EXPECT_EQ(hex(std::uint8_t{0xAB}), "ab");
    EXPECT_EQ(hex(std::uint8_t{0x05}), "05");
    EXPECT_EQ(printable(65), "A");
    EXPECT_EQ(printable(32), " ");
    EXPECT_EQ(printable(126), "~");
    EXPECT_EQ(printable(127), "7f");
    EXPECT_EQ(printable(31), "1f");
    EXPECT_EQ(printable(200), "c8");
}

// A format needs exactly one integer conversion, and %% does not count as one. A string conversion
// aborts, and so do two conversions or none, each with the quoted message.
TEST(ByteText, FormattedTakesOneIntegerConversion) {
    EXPECT_EQ(formatted(0xAB, "%02hhx"), "ab");
    EXPECT_EQ(formatted(0xAB, "%02hhX"), "AB");
    EXPECT_EQ(formatted(7, "[%3d%%]"), "[  7%]");
    EXPECT_EQ(formatted(200, "%lld"), "200");
    EXPECT_DEATH(formatted(1, "%s"), "integer conversion");
    EXPECT_DEATH(formatted(1, "%d %d"), "exactly one");
    EXPECT_DEATH(formatted(1, "plain"), "exactly one");
}

TEST(ByteText, HexOfSequences) {
    const ByteList bytes{0xAB, 0x01};
    EXPECT_EQ(hex(bytes, true), "AB01");
    EXPECT_EQ(hex(bytes, false), "ab01");
    EXPECT_EQ(hexBytes(bytes), (std::vector<std::string>{"ab", "01"}));
    EXPECT_EQ(hexString(bytes, ":", false), "ab:01");
    // With percent-encoding on, the separator is encoded too, so ':' becomes %3A.
    EXPECT_EQ(hexString(bytes, ":", true), "ab%3A01");
    EXPECT_EQ(hex(ByteList{}, true), "");
}

TEST(ByteText, Base64AndUtf8) {
    EXPECT_EQ(base64String(ByteList{}, false), "");
    EXPECT_EQ(base64String(ByteList{'f'}, false), "Zg==");
    EXPECT_EQ(base64String(ByteList{'f', 'o'}, false), "Zm8=");
    EXPECT_EQ(base64String(ByteList{'f', 'o', 'o', 'b'}, false), "Zm9vYg==");
    EXPECT_EQ(base64String(ByteList{0xFB, 0xFF}, false), "+/8=");
    EXPECT_EQ(base64String(ByteList{0xFB, 0xFF}, true), "%2B%2F8%3D");
    EXPECT_EQ(utf8String(ByteList{0xC3, 0xBF}), "ÿ");
    // Invalid lead bytes and encoded surrogates make the UTF-8 decode return nullopt instead of
    // text.
    EXPECT_EQ(utf8String(ByteList{0xFF, 0x41}), std::nullopt);
    EXPECT_EQ(utf8String(ByteList{0xED, 0xA0, 0x80}), std::nullopt); // a surrogate
}

TEST(ByteText, PercentEncodingKeepsAsciiLettersAndDigitsOnly) {
    EXPECT_EQ(percentEncoded("aZ09"), "aZ09");
    // Everything besides ASCII letters and digits is sent as %XX per UTF-8 byte with uppercase
    // digits, including '-', '_', '.' and '~'.
    EXPECT_EQ(percentEncoded("a b-_.~/"), "a%20b%2D%5F%2E%7E%2F");
    EXPECT_EQ(percentEncoded("ÿ"), "%C3%BF");
}

// Base64 wins over hex, and hex over text. Valid UTF-8 comes out as text with no separator. Bytes
// that are not UTF-8 come out one character per byte (0xFF as ÿ) joined by the separator, then
// percent-encoded when urlSafe is set.
TEST(ByteText, DataStrTakesTheFirstRuleThatApplies) {
    const ByteList text{'h', 'i', ' '};
    const ByteList latin{0xFF, 0x41};
    struct Case {
        ByteList bytes;
        bool hex, base64, urlSafe;
        std::string expected;
    };
    const Case cases[] = {
        {text, true, true, false, "aGkg"},   {text, true, false, false, "68-69-20"},
        {text, false, false, false, "hi "},  {text, false, false, true, "hi%20"},
        {latin, false, false, false, "ÿ-A"}, {latin, false, false, true, "%C3%BF%2DA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(str(c.bytes, c.hex, c.base64, c.urlSafe, "-"), c.expected);
    }
    // The two-argument form gives the same result as hex and base64 off with urlSafe on.
    EXPECT_EQ(str(text, "-"), "hi%20");
}

} // namespace
} // namespace kelvara
