/*
 * Computes the sideways shake offset and hands the position to the geometry-effect machinery as
 * its only animatable value.
 */
#include "ui-kit/ShakeEffect.hpp"

#include "platform/ui/GeometryEffect.hpp"

#include <cmath>
#include <numbers>

namespace kelvara {

double ShakeEffect::offsetAt(double position) {
    // At p = 0.25 the offset is −5, at p = 0.75 it is +5, and at p = 0, 0.5 or 1 it is 0.
    return -kAmplitude * std::sin(2 * std::numbers::pi * position);
}

platform::ui::Transform ShakeEffect::transform() const {
    return platform::ui::Transform::translation(offsetAt(position), 0);
}

platform::ui::View ShakeEffect::apply(const platform::ui::View& content) const {
    return platform::ui::geometryEffect(content, {position},
                                        [](const std::vector<double>& v, platform::ui::Size) {
                                            // Rebuilds the effect from the interpolated value on
                                            // every frame and ignores the size. The double
                                            // argument selects the position constructor.
                                            return ShakeEffect(v.at(0)).transform();
                                        });
}

} // namespace kelvara
