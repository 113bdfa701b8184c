#pragma once

#include "foundation/Number.hpp"
#include "platform/runtime/Precondition.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace kelvara {

// Short named conversions between the numeric types. Each states its limits; a value beyond
// them is a caller error and stops the process with a diagnostic rather than producing an
// undefined result. "Rounded" is to the nearest whole number, halves away from zero;
// "truncated" drops the fraction.

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool>;

namespace detail {

// True when the float lies strictly between low and high.
template <std::floating_point F>
bool within(F value, double low, double high) {
    const auto wide = static_cast<long double>(value);
    return wide > static_cast<long double>(low) && wide < static_cast<long double>(high);
}

template <std::floating_point F>
void requireInt64Range(F value) {
    platform::precondition(std::isfinite(value) &&
                               detail::within(value, -9223372036854775809.0, 9223372036854775808.0),
                           "the value must be finite and fit a signed 64-bit integer");
}

} // namespace detail

// From floats.
inline double asDouble(float value) {
    return value;
}
inline float asFloat(double value) {
    return static_cast<float>(value);
}
inline double asCGFloat(double value) {
    return value;
}

template <std::floating_point F>
std::int64_t asInt(F value) {
    detail::requireInt64Range(value);
    return static_cast<std::int64_t>(value);
}

template <std::floating_point F>
std::int64_t roundedInt(F value) {
    detail::requireInt64Range(std::round(value));
    return static_cast<std::int64_t>(std::round(value));
}

// Rounded, then an odd result moves one step away from zero: 2.4 gives 2, 2.6 and 3 give 4.
template <std::floating_point F>
std::int64_t evenRoundedInt(F value) {
    const auto whole = roundedInt(value);
    if (whole % 2 == 0) {
        return whole;
    }
    return whole > 0 ? whole + 1 : whole - 1;
}

// Rounded, then clamped to 0...255.
template <std::floating_point F>
std::uint8_t asByte(F value) {
    const auto whole = roundedInt(value);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(whole, 0, 255));
}

// Rounded; negative results become 0; the result must be at most 127.
template <std::floating_point F>
std::int8_t asInt8(F value) {
    platform::precondition(std::isfinite(value), "asInt8 needs a finite value");
    const auto whole = std::round(static_cast<double>(value));
    platform::precondition(whole <= 127, "asInt8 needs a result of at most 127");
    return static_cast<std::int8_t>(std::max(whole, 0.0));
}

template <std::floating_point F>
std::uint16_t asUInt16(F value) {
    platform::precondition(detail::within(value, -1.0, 65536.0), "asUInt16 out of range");
    return static_cast<std::uint16_t>(value);
}

template <std::floating_point F>
std::uint32_t asUInt32(F value) {
    platform::precondition(detail::within(value, -1.0, 4294967296.0), "asUInt32 out of range");
    return static_cast<std::uint32_t>(value);
}

template <std::floating_point F>
std::int16_t asInt16(F value) {
    platform::precondition(detail::within(value, -32769.0, 32768.0), "asInt16 out of range");
    return static_cast<std::int16_t>(value);
}

template <std::floating_point F>
std::int32_t asInt32(F value) {
    platform::precondition(detail::within(value, -2147483649.0, 2147483648.0),
                           "asInt32 out of range");
    return static_cast<std::int32_t>(value);
}

// Into a number object: a Float stays a 32-bit float, a Double a 64-bit one, and a CGFloat
// (a 64-bit float here, so it needs its own name) is narrowed to a 32-bit float.
inline Number asNumber(float value) {
    return Number(value);
}
inline Number asNumber(double value) {
    return Number(value);
}
inline Number cgFloatAsNumber(double value) {
    return Number(static_cast<float>(value));
}

// From integers of any width and signedness.
template <Integer I>
double asDouble(I value) {
    return static_cast<double>(value);
}
template <Integer I>
float asFloat(I value) {
    return static_cast<float>(value);
}
template <Integer I>
double asCGFloat(I value) {
    return static_cast<double>(value);
}

namespace detail {

// max(value, 0), which must then fit the unsigned target.
template <std::unsigned_integral Target, Integer I>
Target nonNegative(I value) {
    if (std::cmp_less(value, 0)) {
        return 0;
    }
    platform::precondition(std::cmp_less_equal(value, std::numeric_limits<Target>::max()),
                           "the value does not fit the unsigned target");
    return static_cast<Target>(value);
}

template <std::signed_integral Target, Integer I>
Target exactly(I value) {
    platform::precondition(std::in_range<Target>(value), "the value does not fit the target");
    return static_cast<Target>(value);
}

} // namespace detail

template <Integer I>
std::uint8_t asUInt8(I value) {
    return detail::nonNegative<std::uint8_t>(value);
}
template <Integer I>
std::uint16_t asUInt16(I value) {
    return detail::nonNegative<std::uint16_t>(value);
}
template <Integer I>
std::uint32_t asUInt32(I value) {
    return detail::nonNegative<std::uint32_t>(value);
}
template <Integer I>
std::uint64_t asUInt64(I value) {
    return detail::nonNegative<std::uint64_t>(value);
}
template <Integer I>
std::uint64_t asUInt(I value) {
    return asUInt64(value);
}
template <Integer I>
std::int8_t asInt8(I value) {
    return detail::exactly<std::int8_t>(value);
}
template <Integer I>
std::int16_t asInt16(I value) {
    return detail::exactly<std::int16_t>(value);
}
template <Integer I>
std::int64_t asInt64(I value) {
    return detail::exactly<std::int64_t>(value);
}
template <Integer I>
std::int64_t asInt(I value) {
    return asInt64(value);
}

// Must fit 64 bits, then clamps to the 32-bit range: 3000000000 gives 2147483647.
template <Integer I>
std::int32_t asInt32(I value) {
    const auto wide = asInt64(value);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        wide, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A number object holding the integer's nearest 64-bit float.
template <Integer I>
Number asNumber(I value) {
    return Number(asDouble(value));
}

template <Integer I>
std::string decimalText(I value) {
    return std::to_string(value);
}

inline bool asBool(bool value) {
    return value;
}

// The value's bytes, least significant first.
inline std::array<std::uint8_t, 8> bytes(std::uint64_t value) {
    std::array<std::uint8_t, 8> result{};
    for (auto& byte : result) {
        byte = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
    return result;
}

// The remainder moved into 0...n-1: -1 modulo 5 is 4.
template <Integer I>
I positiveModulo(I value, I n) {
    platform::precondition(n > 0, "positiveModulo needs a modulus above 0");
    const I remainder = value % n;
    return remainder < 0 ? static_cast<I>(remainder + n) : remainder;
}

} // namespace kelvara
