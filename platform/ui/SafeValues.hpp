#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::ui {

// Sizes and opacities that come from outside (a bound value, a computed width) may be
// negative or not finite. Views take them as the nearest sound value instead of failing:
// a length below 0 or not finite is 0; an opacity is kept within 0...1, not a number is 0.

inline double safeLength(double length) {
    return std::isfinite(length) && length > 0 ? length : 0;
}
inline std::optional<double> safeLength(std::optional<double> length) {
    return length ? std::optional<double>(safeLength(*length)) : std::nullopt;
}
inline double safeOpacity(double opacity) {
    return std::isnan(opacity) ? 0 : std::clamp(opacity, 0.0, 1.0);
}

} // namespace platform::ui
