#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform::ui {

// Turns a value into the text a field shows, and text a person typed back into a value.
// `value` answers none for text it does not accept (it never throws); a field then keeps
// the value it had.
template <class T>
struct Formatter {
    std::function<std::string(const T&)> string;
    std::function<std::optional<T>(const std::string&)> value;
};

// Decimal numbers with a fixed number of fraction digits, written with "." whatever the
// machine's locale. Reading accepts surrounding spaces and refuses empty text, anything
// that is not one finite number, and numbers outside the bounds.
struct DecimalFormat {
    int fractionDigits = 0;
    std::optional<double> minimum = std::nullopt;
    std::optional<double> maximum = std::nullopt;
};
Formatter<double> decimalFormatter(DecimalFormat format);

} // namespace platform::ui
