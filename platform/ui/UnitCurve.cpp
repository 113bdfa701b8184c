/*
 * Builds unit curves from a timing function's two control points and evaluates them with the
 * library's unit Bézier function.
 */
#include "platform/ui/UnitCurve.hpp"

#include "platform/appkit/TimingFunction.hpp"

namespace platform::ui {

UnitCurve UnitCurve::from(const appkit::TimingFunction& function) {
    const auto c1 = function.controlPoint(1);
    const auto c2 = function.controlPoint(2);
    return {c1[0], c1[1], c2[0], c2[1]};
}

double UnitCurve::value(double t) const {
    return appkit::unitBezierValue(x1_, y1_, x2_, y2_, t);
}

} // namespace platform::ui
