#pragma once

#include "foundation/NumberFormatting.hpp"
#include "platform/runtime/Precondition.hpp"

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

namespace kelvara {

// Maps the value from an ascending source range to a target range (which may run either
// way), clamped to the target's ends. An empty source range is reported on standard output
// and the value passes through unchanged.
template <std::floating_point F>
F mapNumber(F value, F fromLow, F fromHigh, F toLow, F toHigh) {
    if (fromLow == fromHigh) {
        const std::string line =
            "fromLow and fromHigh are both equal to " + description(fromLow) + "\n";
        std::fputs(line.c_str(), stdout);
        return value;
    }
    if (value >= fromHigh) {
        return toHigh;
    }
    if (value <= fromLow) {
        return toLow;
    }
    const F span = toHigh - toLow;
    const F source = fromHigh - fromLow;
    const F product = (value - fromLow) * span;
    return product / source + toLow;
}

// (to - from) * t + from.
template <std::floating_point F>
F interpolate(F t, F from, F to) {
    return (to - from) * t + from;
}

// The value's position in [from, to]; `from` itself when the range is empty.
template <std::floating_point F>
F normalize(F value, F from, F to) {
    return to == from ? from : (value - from) / (to - from);
}

// Linear map from one range to another, without clamping.
template <std::floating_point F>
F map(F value, std::pair<F, F> from, std::pair<F, F> to) {
    const F p = normalize(value, from.first, from.second);
    return (to.second - to.first) * p + to.first;
}

// The same through a gamma curve: gamma 1 is linear, above 1 lifts the middle.
template <std::floating_point F>
F map(F value, std::pair<F, F> from, std::pair<F, F> to, F gamma) {
    const F p = normalize(value, from.first, from.second);
    return (to.second - to.first) * std::pow(p, F(1) / gamma) + to.first;
}

namespace detail {

// The 64-bit float result dropped towards zero; it must fit the integer type.
template <std::integral I>
I truncatedTo(double result) {
    const double whole = std::trunc(result);
    const bool fits = whole >= static_cast<double>(std::numeric_limits<I>::min()) &&
                      whole < static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
    platform::precondition(fits, "mapped value out of the integer type's range");
    return static_cast<I>(whole);
}

template <std::integral I>
double position(I value, std::pair<I, I> from) {
    const double v = static_cast<double>(value);
    const double a = static_cast<double>(from.first);
    const double b = static_cast<double>(from.second);
    return b == a ? a : (v - a) / (b - a);
}

} // namespace detail

// Integer maps: computed in 64-bit floats and dropped towards zero.
template <std::integral I>
I map(I value, std::pair<I, I> from, std::pair<I, I> to) {
    const double p = detail::position(value, from);
    const double c = static_cast<double>(to.first);
    const double d = static_cast<double>(to.second);
    return detail::truncatedTo<I>(c + p * (d - c));
}

template <std::integral I>
I map(I value, std::pair<I, I> from, std::pair<I, I> to, double gamma) {
    const double p = detail::position(value, from);
    const double c = static_cast<double>(to.first);
    const double d = static_cast<double>(to.second);
    return detail::truncatedTo<I>(c + (d - c) * std::pow(p, 1.0 / gamma));
}

// The value bounded by upper first, then by lower: when lower is above upper, lower wins;
// a NaN value stays NaN.
template <class T>
T clamp(const T& value, const T& lower, const T& upper) {
    const T& m = upper < value ? upper : value;
    return m <= lower ? lower : m;
}

template <class T>
T clamped(const T& value, const T& lower, const T& upper) {
    return clamp(value, lower, upper);
}

} // namespace kelvara
