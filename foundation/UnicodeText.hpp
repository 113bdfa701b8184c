#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// Texts are UTF-8 throughout the library. These helpers move between bytes, Unicode scalar
// values and user-perceived characters (extended grapheme clusters, as ICU segments them).

bool isValidUtf8(std::span<const std::uint8_t> bytes);
inline bool isValidUtf8(std::string_view text) {
    return isValidUtf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The scalar values of a text; absent when the text is not valid UTF-8.
std::optional<std::vector<char32_t>> unicodeScalars(std::string_view text);

bool isUnicodeScalar(std::uint32_t value);
// Appends the UTF-8 form of a scalar value; values that are no scalar are skipped.
void appendUtf8(std::string& text, char32_t scalar);

// The user-perceived characters of a text, each as its own text, in order.
std::vector<std::string> characters(std::string_view text);
std::int64_t characterCount(std::string_view text);

// Upper case by Unicode's full, locale-independent case mapping, which may lengthen the
// text: "ü" gives "Ü" and "ß" gives "SS". Text that is not valid UTF-8 comes back unchanged.
std::string uppercased(std::string_view text);

} // namespace kelvara
