/*
 * Formats, describes and rounds floating-point numbers as text. str() and percentStr() fetch a
 * NumberFormatter from a process-wide cache keyed by the whole NumberFormatting, then build
 * fixed-point text with to_chars. description() gives the shortest round-trip text, and rounded()
 * rewrites a value's shortest decimal digits and parses them back. to_chars is locale-independent,
 * so the separator is substituted afterwards.
 */
#include "foundation/NumberFormatting.hpp"

#include "platform/runtime/Precondition.hpp"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kelvara {

namespace {

size_t hashOptional(const std::optional<std::string>& text) {
    return text ? std::hash<std::string>{}(*text) ^ 0x9e3779b97f4a7c15ULL : 0x51ed270b;
}

size_t combine(size_t seed, size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::string nonFiniteText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    return value < 0 ? "-∞" : "∞";
}

bool allZeroDigits(std::string_view digits) {
    return digits.find_first_not_of("0.") == std::string_view::npos;
}

} // namespace

size_t NumberFormattingHash::operator()(const NumberFormatting& key) const {
    size_t seed = std::hash<std::int64_t>{}(key.decimals);
    seed = combine(seed, std::hash<std::int64_t>{}(key.padding));
    seed = combine(seed, hashOptional(key.format));
    return combine(seed, hashOptional(key.decimalSeparator));
}

NumberFormatter::NumberFormatter(const NumberFormatting& options)
    : decimals_(static_cast<int>(std::max<std::int64_t>(options.decimals, 0))),
      padding_(std::max<std::int64_t>(options.padding, 0)),
      separator_(options.decimalSeparator.value_or(".")) {}

std::string NumberFormatter::string(double value) const {
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    // Room for max_exponent10 (308) integer digits plus one, the decimals, the sign and the point.
    std::vector<char> buffer(static_cast<size_t>(std::numeric_limits<double>::max_exponent10) +
                             static_cast<size_t>(decimals_) + 8);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals_);
    std::string_view digits(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) {
        digits.remove_prefix(1);
    }
    const auto point = digits.find('.');
    std::string integerPart(digits.substr(0, point));
    // Padding counts integer digits only: str(-3.14159, 2, 3) gives the digits '3.14', the integer
    // part '003', and the text '-003.14'.
    if (static_cast<std::int64_t>(integerPart.size()) < padding_) {
        integerPart.insert(0, static_cast<size_t>(padding_) - integerPart.size(), '0');
    }
    // A negative value that rounds to zero, such as -0.001 with 2 decimals, loses its sign and
    // gives '0.00', not '-0.00'.
    std::string text = negative && !allZeroDigits(digits) ? "-" : "";
    text += integerPart;
    // With 0 decimals to_chars writes no point, so no separator follows.
    if (decimals_ > 0 && point != std::string_view::npos) {
        text += separator_;
        text += digits.substr(point + 1);
    }
    return text;
}

namespace {

struct FormatterCache {
    std::mutex mutex;
    std::unordered_map<NumberFormatting, std::shared_ptr<const NumberFormatter>,
                       NumberFormattingHash>
        formatters;
};

// Entries are never removed, so the cache lives as long as the process.
FormatterCache& formatterCache() {
    static auto* const cache = new FormatterCache;
    return *cache;
}

} // namespace

std::shared_ptr<const NumberFormatter> numberFormatter(const NumberFormatting& options) {
    auto& cache = formatterCache();
    std::lock_guard lock(cache.mutex);
    // operator[] inserts an empty entry on a miss, filled just below under the same lock, so each
    // distinct options value is built once.
    auto& entry = cache.formatters[options];
    if (!entry) {
        entry = std::make_shared<const NumberFormatter>(options);
    }
    return entry;
}

size_t numberFormatterCacheCount() {
    auto& cache = formatterCache();
    std::lock_guard lock(cache.mutex);
    return cache.formatters.size();
}

std::string str(double value, std::uint8_t decimals, std::uint8_t padding,
                std::optional<std::string> separator) {
    const NumberFormatting options{decimals, padding, std::nullopt, std::move(separator)};
    return numberFormatter(options)->string(value);
}

std::string str(float value, std::uint8_t decimals, std::uint8_t padding,
                std::optional<std::string> separator) {
    // Widening to double is exact, so both types round the same binary value.
    return str(static_cast<double>(value), decimals, padding, std::move(separator));
}

std::string percentStr(float value, float of, std::uint8_t decimals) {
    // An `of` of 0 yields a non-finite quotient, shown as '∞%', '-∞%' or 'NaN%'.
    return str(value / of * 100.0f, decimals) + "%";
}

std::string percentStr(double value, double of, std::uint8_t decimals) {
    return str(value / of * 100.0, decimals) + "%";
}

std::string percentStr(std::uint8_t byte) {
    // Integer division truncates: 128 gives 12800/255 = 50, and only 255 gives 100%.
    return std::to_string(static_cast<unsigned>(byte) * 100 / 255) + "%";
}

namespace {

template <std::floating_point F>
std::string shortestDescription(F value) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    }
    char buffer[64];
    // Every integer below 2^24 (float) or 2^53 (double) is exact, so fixed notation is used from
    // 1e-4 up to that limit; values outside it use scientific notation, such as 1e-05.
    const F limit = std::is_same_v<F, float> ? F(0x1p24) : F(0x1p53);
    const bool plain = value == 0 || (std::fabs(value) >= F(1e-4) && std::fabs(value) < limit);
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value,
                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    // Fixed text of a whole number gets '.0', so 3 reads '3.0' and zero reads '0.0'.
    if (plain && text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace

std::string description(double value) {
    return shortestDescription(value);
}

std::string description(float value) {
    return shortestDescription(value);
}

namespace {

// The shortest round-trip text of a value as digits and a decimal exponent:
// value = 0.d1d2...dn × 10^pointPosition.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    std::int64_t pointPosition = 0;
};

template <std::floating_point Float>
DecimalDigits shortestDigits(Float value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    DecimalDigits decimal;
    if (text.front() == '-') {
        decimal.negative = true;
        text.remove_prefix(1);
    }
    const auto exponentAt = text.find('e');
    for (const char c : text.substr(0, exponentAt)) {
        if (c != '.') {
            decimal.digits += c;
        }
    }
    int exponent = 0;
    const auto exponentText = text.substr(exponentAt + 1);
    // from_chars does not accept a leading '+', so it is skipped.
    const auto* first = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
    std::from_chars(first, exponentText.data() + exponentText.size(), exponent);
    // For example, 123.45 gives '1.2345e+02': the digits '12345' and pointPosition 3, as 0.12345 ×
    // 10^3.
    decimal.pointPosition = exponent + 1;
    return decimal;
}

double parseDecimal(const DecimalDigits& decimal) {
    std::string text = decimal.negative ? "-0." : "0.";
    text += decimal.digits;
    text += "e" + std::to_string(decimal.pointPosition);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Keeps `scale` digits after the point, rounding halves away from zero.
double roundDecimal(DecimalDigits decimal, std::int64_t scale) {
    const std::int64_t keep = decimal.pointPosition + scale;
    if (keep >= static_cast<std::int64_t>(decimal.digits.size())) {
        return parseDecimal(decimal);
    }
    // The value lies below half a unit of the scale, so 123.45 at scale -4 gives keep -1 and
    // returns 0.
    if (keep < 0) {
        return 0.0;
    }
    // The first dropped digit decides, rounding half away from zero on the decimal text: 2.675 at
    // scale 2 keeps '267', sees '5', and gives 2.68, unlike str()'s 2.67.
    const bool roundUp = decimal.digits[static_cast<size_t>(keep)] >= '5';
    decimal.digits.resize(static_cast<size_t>(keep));
    if (roundUp) {
        auto position = decimal.digits.size();
        // Carry example: 999.5 at scale 0 keeps '999', turns it into '000', then prepends '1' with
        // pointPosition 4, giving 1000.
        while (position > 0 && decimal.digits[position - 1] == '9') {
            decimal.digits[--position] = '0';
        }
        // Position 0 also covers keep 0, as with 0.6 at scale 0: the empty digits become '1',
        // giving 1.
        if (position == 0) {
            decimal.digits.insert(decimal.digits.begin(), '1');
            decimal.pointPosition += 1;
        } else {
            decimal.digits[position - 1] += 1;
        }
    }
    // Digits that are all dropped or all zero give an unsigned 0.0, so -0.04 at scale 1 gives 0.0,
    // not -0.0.
    if (decimal.digits.empty() || allZeroDigits(decimal.digits)) {
        return 0.0;
    }
    return parseDecimal(decimal);
}

template <std::floating_point Float>
double roundedToScale(Float value, std::int64_t scale) {
    platform::precondition(scale >= std::numeric_limits<std::int16_t>::min() &&
                               scale <= std::numeric_limits<std::int16_t>::max(),
                           "rounded(toScale:) needs a scale within 16 bits");
    // NaN and infinities pass through unchanged; zero, of either sign, returns +0.0.
    if (!std::isfinite(value)) {
        return static_cast<double>(value);
    }
    if (value == 0) {
        return 0.0;
    }
    return roundDecimal(shortestDigits(value), scale);
}

} // namespace

double rounded(float value, std::int64_t toScale) {
    // A float rounds its own shortest text, so 0.1f at scale 5 gives 0.1, not the digits of its
    // double widening.
    return roundedToScale(value, toScale);
}
double rounded(double value, std::int64_t toScale) {
    return roundedToScale(value, toScale);
}

} // namespace kelvara
