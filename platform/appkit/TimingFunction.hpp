#pragma once

#include <array>
#include <memory>
#include <string>

namespace platform::appkit {

// A cubic Bézier timing curve from (0, 0) to (1, 1) with two control points, as animations
// and transitions use it.
// The progress at time fraction t (clamped to 0...1) of the cubic Bézier timing curve from
// (0, 0) to (1, 1) through the control points (x1, y1) and (x2, y2).
double unitBezierValue(double x1, double y1, double x2, double y2, double t);

class TimingFunction {
public:
    // The system's named curves, with their documented control points:
    // default (0.25, 0.1, 0.25, 1), linear (0, 0, 1, 1), easeIn (0.42, 0, 1, 1),
    // easeOut (0, 0, 0.58, 1), easeInEaseOut (0.42, 0, 0.58, 1).
    enum class Name { defaultCurve, linear, easeIn, easeOut, easeInEaseOut };

    static std::shared_ptr<const TimingFunction> named(Name name);
    static std::shared_ptr<const TimingFunction> controlPoints(float x1, float y1, float x2,
                                                               float y2);
    TimingFunction(float x1, float y1, float x2, float y2) : points_{x1, y1, x2, y2} {}

    // The control point with index 1 or 2 as (x, y); 0 is (0, 0) and 3 is (1, 1).
    std::array<float, 2> controlPoint(int index) const;
    // The curve's progress at the time fraction t (0 to 1).
    double valueAt(double t) const;

private:
    std::array<float, 4> points_;
};

using TimingFunctionPtr = std::shared_ptr<const TimingFunction>;

} // namespace platform::appkit
