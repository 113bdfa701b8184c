#include "platform/ui/Formatter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace platform::ui {

namespace {

constexpr int kMostFractionDigits = 17;

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<double> parsed(std::string_view text) {
    text = trimmed(text);
    // After a plus, from_chars would still take a minus, so without this check "+-3" would read as
    // -3.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1); // from_chars takes no plus sign
        if (!text.empty() && text.front() == '-') {
            return std::nullopt; // nor may a second sign follow
        }
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

Formatter<double> decimalFormatter(DecimalFormat format) {
    // Digits are held to 0 through 17: -2 writes whole numbers and 40 writes 17 fraction digits.
    format.fractionDigits = std::clamp(format.fractionDigits, 0, kMostFractionDigits);
    return {
        .string =
            [digits = format.fractionDigits](const double& value) {
                // Room for the largest double in fixed notation, 309 integer digits, plus a sign,
                // the point and 17 fraction digits.
                char buffer[400];
                const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                        std::chars_format::fixed, digits);
                if (error != std::errc()) {
                    return std::string();
                }
                std::string_view written(buffer, end);
                // No "-0": a value that rounds to zero (a tie included) is written unsigned.
                if (written.starts_with('-') &&
                    written.find_first_not_of("0.", 1) == std::string_view::npos) {
                    written.remove_prefix(1);
                }
                return std::string(written);
            },
        .value = [format](const std::string& text) -> std::optional<double> {
            const auto value = parsed(text);
            if (!value || (format.minimum && *value < *format.minimum) ||
                (format.maximum && *value > *format.maximum)) {
                return std::nullopt;
            }
            return value;
        },
    };
}

} // namespace platform::ui
