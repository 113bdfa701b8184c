#pragma once

#include "foundation/NumberFormatting.hpp"

#include <charconv>
#include <concepts>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace kelvara {

// The textual description of a value, as log lines and messages show it: text as itself,
// floating-point numbers in their shortest round-trip form with a fraction ("1.0"), other
// numbers in decimal, truth values as true/false, an absent optional as "nil", and anything
// else through its description() or stream output.
template <class T>
std::string describe(const T& value);

namespace detail {
template <class T>
concept HasDescription = requires(const T& v) {
    { v.description() } -> std::convertible_to<std::string>;
};
template <class T>
concept Streamable = requires(std::ostream& out, const T& v) {
    out << v;
};
} // namespace detail

template <class T>
std::string describe(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return description(value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        char buffer[64];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, end);
    } else if constexpr (detail::HasDescription<T>) {
        return value.description();
    } else if constexpr (requires {
                             value.has_value();
                             *value;
                         }) {
        return value ? describe(*value) : std::string("nil");
    } else {
        static_assert(detail::Streamable<T>, "describe needs a textual form of the value");
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

} // namespace kelvara
