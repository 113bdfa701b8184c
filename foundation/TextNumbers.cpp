/*
 * Turns typed text into numbers. parseDecimal, shared with the hex and integer parsers, takes one
 * optional sign and has std::from_chars consume every remaining digit as an unsigned 64-bit
 * magnitude; callers then fit sign and magnitude into their own type. The float parsers rewrite
 * the text first and let from_chars do the rest.
 */
#include "foundation/TextNumbers.hpp"

#include <string>

namespace kelvara {

namespace detail {

std::optional<std::pair<bool, std::uint64_t>> parseDecimal(std::string_view text, int base) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would take a second sign; only digits may follow.
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return std::pair{negative, magnitude};
}

} // namespace detail

std::optional<std::int64_t> parseHex(std::string_view text, bool strict) {
    // The markers count only at the very ends, ahead of any sign: "0x-1F" gives -31, while "-0x1F"
    // keeps its "0x" and fails.
    if (strict && !text.starts_with("0x") && !text.starts_with("x") && !text.ends_with("h")) {
        return std::nullopt;
    }
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
    }
    if (text.starts_with("x")) {
        text.remove_prefix(1);
    }
    if (text.ends_with("h")) {
        text.remove_suffix(1);
    }
    const auto parsed = detail::parseDecimal(text, 16);
    if (!parsed) {
        return std::nullopt;
    }
    const auto [negative, magnitude] = *parsed;
    if (negative) {
        if (magnitude > std::uint64_t{1} << 63) {
            return std::nullopt;
        }
        // Subtracting before negating keeps each step in range: magnitude 2^63 gives -(2^63 - 1) -
        // 1, which is INT64_MIN.
        return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
    }
    return std::in_range<std::int64_t>(magnitude)
               ? std::optional<std::int64_t>(static_cast<std::int64_t>(magnitude))
               : std::nullopt;
}

namespace {

template <std::floating_point F>
std::optional<F> parseFloat(std::string_view input) {
    // A copy, since commas are rewritten in place: "3,5" reads as "3.5".
    std::string text(input);
    for (auto& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    std::string_view digits = text;
    // from_chars refuses a leading "+", so one is dropped; "+-2" would then read as -2, hence the
    // check below.
    const bool plus = digits.starts_with('+');
    if (plus) {
        digits.remove_prefix(1);
    }
    if (plus && digits.starts_with('-')) {
        return std::nullopt;
    }
    // Values beyond the type's range give nothing rather than an infinity.
    F value{};
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc{} || result.ptr != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<double> asDouble(std::string_view text) {
    return parseFloat<double>(text);
}
std::optional<float> asFloat(std::string_view text) {
    return parseFloat<float>(text);
}

} // namespace kelvara
