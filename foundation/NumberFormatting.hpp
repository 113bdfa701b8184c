#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kelvara {

// How floats become text here, decided once for the whole library:
// - A value is rounded from its exact binary value to the requested decimals; an exact tie
//   goes to the even digit (0.0625 with 3 decimals is "0.062", 2.5 with none is "2").
// - The integer part always has at least one digit ("0.500"), more with `padding` ("007").
// - The decimal separator is "." unless the caller passes one; the machine's locale never
//   takes part, and no grouping separators are written.
// - A result whose digits are all zero carries no sign: -0.0 and -0.0001 with 3 decimals
//   both give "0.000".
// - NaN is "NaN", the infinities are "∞" and "-∞" (padding and separator do not apply).
// - A percentage of 0 divides by zero like any float: 0 of 0 is "NaN%", 5 of 0 is "∞%".

// The options of one formatter; each distinct combination gets one formatter for the life
// of the process.
struct NumberFormatting {
    std::int64_t decimals = 0;
    std::int64_t padding = 0;
    std::optional<std::string> format;
    std::optional<std::string> decimalSeparator;

    bool operator==(const NumberFormatting&) const = default;
};

struct NumberFormattingHash {
    size_t operator()(const NumberFormatting& key) const;
};

// A fixed-point formatter configured once from its options and never changed afterwards.
class NumberFormatter {
public:
    explicit NumberFormatter(const NumberFormatting& options);
    std::string string(double value) const;

private:
    int decimals_;
    std::int64_t padding_;
    std::string separator_;
};

// The process-wide formatter for a set of options, made on first use. Safe from any thread.
std::shared_ptr<const NumberFormatter> numberFormatter(const NumberFormatting& options);
size_t numberFormatterCacheCount();

std::string str(float value, std::uint8_t decimals, std::uint8_t padding = 0,
                std::optional<std::string> separator = std::nullopt);
std::string str(double value, std::uint8_t decimals, std::uint8_t padding = 0,
                std::optional<std::string> separator = std::nullopt);

// Percentages: (value / of × 100) with `decimals`, followed by "%".
std::string percentStr(float value, float of, std::uint8_t decimals);
std::string percentStr(double value, double of, std::uint8_t decimals);
template <std::integral Integer>
requires(!std::same_as<Integer, bool>) std::string
    percentStr(Integer value, Integer of, std::uint8_t decimals) {
    return percentStr(static_cast<double>(value), static_cast<double>(of), decimals);
}
// A byte's share of 255 in whole percent, rounded down: 128 gives "50%".
std::string percentStr(std::uint8_t byte);

// The shortest text that reads back as the same value in its own type, always with a
// fraction or an exponent: 1 is "1.0", 0.5 is "0.5", 1e16 is "1e+16", 0.00001 is "1e-05".
std::string description(double value);
std::string description(float value);

// Rounds the value to `scale` digits after the point (negative scales round to tens,
// hundreds...), halves away from zero. It starts from the shortest decimal text that reads
// back as the same value in its own type, so 0.145f rounds as 0.145, not as the binary
// value just below it. The scale must lie in -32768...32767.
double rounded(float value, std::int64_t toScale);
double rounded(double value, std::int64_t toScale);

} // namespace kelvara
