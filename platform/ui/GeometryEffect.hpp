#pragma once

#include "platform/ui/View.hpp"

#include <functional>
#include <vector>

namespace platform::ui {

// A transform of a view's drawing and hit testing made from animatable values: while an
// animation runs, `transform` is asked again for every frame's interpolated values. `size`
// is the view's laid-out size. Layout is unchanged.
using GeometryTransform = std::function<Transform(const std::vector<double>& values, Size size)>;
View geometryEffect(const View& content, std::vector<double> values, GeometryTransform transform);

// The values a geometry effect shows now (for tests and owners that draw by hand); empty
// when the node holds no geometry effect.
std::vector<double> presentedEffectValues(const Node& node);

} // namespace platform::ui
