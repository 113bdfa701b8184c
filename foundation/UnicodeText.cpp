/*
 * Converts between UTF-8 text, Unicode scalar values and user-perceived characters, using ICU for
 * decoding, grapheme segmentation and case mapping. Validity is decided in one place,
 * unicodeScalars, which isValidUtf8 and, through it, uppercased rely on. characters falls back to
 * one element per code point when ICU cannot build a character break iterator.
 */
#include "foundation/UnicodeText.hpp"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace kelvara {

std::optional<std::vector<char32_t>> unicodeScalars(std::string_view text) {
    std::vector<char32_t> scalars;
    // Each scalar takes at least one byte, so the byte count is an upper bound on the vector's
    // final size.
    scalars.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 scalar = 0;
        // U8_NEXT advances offset past one sequence and yields a negative value for an ill-formed
        // one; "é" as C3 A9 gives U+00E9, while a lone 0x80 byte makes the whole result nullopt.
        U8_NEXT(bytes, offset, length, scalar);
        if (scalar < 0) {
            return std::nullopt;
        }
        scalars.push_back(static_cast<char32_t>(scalar));
    }
    return scalars;
}

bool isValidUtf8(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return unicodeScalars(text).has_value();
}

bool isUnicodeScalar(std::uint32_t value) {
    // Rejects the surrogate range and anything past the last code point: 0xD800 and 0x110000 both
    // give false, 0xE9 gives true.
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

void appendUtf8(std::string& text, char32_t scalar) {
    if (!isUnicodeScalar(scalar)) {
        return;
    }
    // Four bytes is the longest UTF-8 form; U+20AC, for example, takes three.
    std::uint8_t buffer[4];
    std::int32_t length = 0;
    UBool failed = false;
    U8_APPEND(buffer, length, 4, static_cast<UChar32>(scalar), failed);
    if (!failed) {
        text.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
    }
}

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> result;
    if (text.empty()) {
        return result;
    }
    const auto unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        // Without segmentation data every scalar stands for itself.
        for (std::int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
            std::string one;
            appendUtf8(one, static_cast<char32_t>(unicode.char32At(i)));
            result.push_back(std::move(one));
        }
        return result;
    }
    breaks->setText(unicode);
    std::int32_t start = breaks->first();
    // Each pair of consecutive boundaries delimits one cluster: "e" followed by U+0301 yields a
    // single three-byte element.
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks->next()) {
        std::string one;
        unicode.tempSubStringBetween(start, end).toUTF8String(one);
        result.push_back(std::move(one));
    }
    return result;
}

std::int64_t characterCount(std::string_view text) {
    // Counts clusters, not bytes or scalars: "e" plus U+0301 counts 1, although it is 3 bytes and
    // 2 scalars.
    return static_cast<std::int64_t>(characters(text).size());
}

std::string uppercased(std::string_view text) {
    // Ill-formed input is returned byte for byte instead of being converted.
    if (!isValidUtf8(text)) {
        return std::string(text);
    }
    auto unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // The root locale applies no language-specific rules.
    unicode.toUpper(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

} // namespace kelvara
