#pragma once

#include "foundation/NumericConversions.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace kelvara {

// Text typed by a user to numbers. Every parse must consume the whole text; anything else,
// and any value out of the type's range, gives nothing.

// Hexadecimal with an optional "0x" or "x" prefix and "h" suffix; `strict` requires one of
// them: "0x1F", "1Fh" and "x10" all parse, "1F" only when not strict.
std::optional<std::int64_t> parseHex(std::string_view text, bool strict);

// "," reads as ".", so "3,5" is 3.5 (and "1,000.5" is nothing). Locale-independent.
std::optional<double> asDouble(std::string_view text);
std::optional<float> asFloat(std::string_view text);

namespace detail {
// An optional sign and the magnitude of the decimal digits; nothing for other characters or
// a magnitude beyond 64 bits.
std::optional<std::pair<bool, std::uint64_t>> parseDecimal(std::string_view text, int base);
} // namespace detail

// Decimal integers: an optional "+" or "-", then digits only.
template <Integer I>
std::optional<I> asInteger(std::string_view text) {
    const auto parsed = detail::parseDecimal(text, 10);
    if (!parsed) {
        return std::nullopt;
    }
    const auto [negative, magnitude] = *parsed;
    if (!negative) {
        return std::in_range<I>(magnitude) ? std::optional<I>(static_cast<I>(magnitude))
                                           : std::nullopt;
    }
    if (magnitude == 0) {
        return I{0};
    }
    if constexpr (std::is_unsigned_v<I>) {
        return std::nullopt;
    } else {
        const auto limit = static_cast<std::uint64_t>(std::numeric_limits<I>::max()) + 1;
        if (magnitude > limit) {
            return std::nullopt;
        }
        return static_cast<I>(-static_cast<std::int64_t>(magnitude - 1) - 1);
    }
}

} // namespace kelvara
