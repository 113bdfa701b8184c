#pragma once

#include "platform/ui/View.hpp"

namespace kelvara {

// A horizontal shake: at position p the content moves −5 × sin(2πp) points sideways, so
// animating the position from 0 to n runs n full shakes and rests in place at both ends.
struct ShakeEffect {
    double position = 0;

    static constexpr double kAmplitude = 5;

    ShakeEffect() = default;
    explicit ShakeEffect(double position) : position(position) {}
    explicit ShakeEffect(int shakes) : position(static_cast<double>(shakes)) {}

    static double offsetAt(double position);
    platform::ui::Transform transform() const;
    platform::ui::View apply(const platform::ui::View& content) const;
};

} // namespace kelvara
