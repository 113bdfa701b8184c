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

// Hands an animatable value to `frame` as the view shows it, without changing layout or
// drawing: once when a change takes effect at once, at every drawing while an animation
// runs, and once when an animation arrives at its end (on the main queue, whether or not
// anything draws then). The value it first appears with is not handed over.
using AnimationFrameHandler = std::function<void(const std::vector<double>& values)>;
View animationFrames(const View& content, std::vector<double> values, AnimationFrameHandler frame);

// The values a geometry effect shows now (for tests and owners that draw by hand); empty
// when the node holds no geometry effect.
std::vector<double> presentedEffectValues(const Node& node);

} // namespace platform::ui
