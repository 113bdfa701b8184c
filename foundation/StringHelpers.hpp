#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kelvara {

// Text helpers that count in user-perceived characters.

// Every character that a file name cannot or should not hold (slash, colon, braces, angle
// brackets, * | $ # & ^ ; ' " `, tab, line feed and the other control characters but
// carriage return) becomes "_". A result made only of dots becomes underscores as well, so
// that a safe name never names the folder itself or its parent.
std::string safeFilename(std::string_view text);

// The character at a signed offset, clamped to the text: -1 is the last character, offsets
// past either end give the first or the last. An empty text gives the empty text.
std::string character(std::string_view text, std::int64_t at);

// The last (upper − lower) characters of the first `upper` characters; inside the text that
// is the characters lower ..< upper. Needs 0 <= lower <= upper.
std::string substring(std::string_view text, std::int64_t lower, std::int64_t upper);

// The offset of the first occurrence of one character; nothing when it does not occur.
std::optional<std::int64_t> offset(std::string_view text, std::string_view character);
// The number of characters before a byte position of the text.
std::int64_t offsetOfIndex(std::string_view text, size_t index);

// The 36 lower-case ASCII letters and digits, digits first, each in ascending order.
const std::vector<std::string>& asciiLowercaseAlphanumerics();
const std::unordered_set<std::string>& asciiLowercaseAlphanumericsSet();

// A value as JSON text, or nothing when it cannot be encoded (such as text that is no UTF-8).
template <class T>
std::optional<std::string> jsonString(const T& value) {
    try {
        return nlohmann::json(value).dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// JSON text decoded as a value of the requested type, or nothing when it does not fit.
template <class T>
std::optional<T> decodeJSON(std::string_view text) {
    try {
        return nlohmann::json::parse(text).get<T>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace kelvara
