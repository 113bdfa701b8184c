#pragma once

#include "foundation/NumericConversions.hpp"

#include <cstdint>
#include <string>

namespace kelvara {

// Helpers for any size type with `width` and `height` (the platform's sizes among them).
template <class Size>
concept SizeLike = requires(Size size) {
    size.width;
    size.height;
};

template <SizeLike Size>
double area(const Size& size) {
    return size.width * size.height;
}

// Smaller means both sides strictly smaller, so two sizes may be neither smaller nor greater
// than each other (100×50 against 50×100).
template <SizeLike Size>
bool isSmaller(const Size& a, const Size& b) {
    return a.width < b.width && a.height < b.height;
}
template <SizeLike Size>
bool isAtMost(const Size& a, const Size& b) {
    return !isSmaller(b, a);
}
template <SizeLike Size>
bool isGreater(const Size& a, const Size& b) {
    return isSmaller(b, a);
}
template <SizeLike Size>
bool isAtLeast(const Size& a, const Size& b) {
    return !isSmaller(a, b);
}

template <SizeLike Size>
Size evenScaled(const Size& size, double factor) {
    Size scaled = size;
    scaled.width = static_cast<decltype(size.width)>(evenRoundedInt(size.width * factor));
    scaled.height = static_cast<decltype(size.height)>(evenRoundedInt(size.height * factor));
    return scaled;
}

// Width and height with their fractions dropped, joined by "×": "1920×1080".
template <SizeLike Size>
std::string description(const Size& size) {
    return std::to_string(asInt(static_cast<double>(size.width))) + "×" +
           std::to_string(asInt(static_cast<double>(size.height)));
}

} // namespace kelvara
