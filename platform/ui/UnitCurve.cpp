#include "platform/ui/UnitCurve.hpp"

#include "platform/appkit/TimingFunction.hpp"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

double bezier(double a1, double a2, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * a1 + 3 * u * s * s * a2 + s * s * s;
}

double bezierSlope(double a1, double a2, double s) {
    const double u = 1 - s;
    return 3 * u * u * a1 + 6 * u * s * (a2 - a1) + 3 * s * s * (1 - a2);
}

} // namespace

UnitCurve UnitCurve::from(const appkit::TimingFunction& function) {
    const auto c1 = function.controlPoint(1);
    const auto c2 = function.controlPoint(2);
    return {c1[0], c1[1], c2[0], c2[1]};
}

double UnitCurve::value(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0 || t == 1 || (x1_ == y1_ && x2_ == y2_)) {
        return t;
    }
    // Find the curve parameter whose x is t: Newton steps, then bisection if they stall.
    double s = t;
    for (int i = 0; i < 16; ++i) {
        const double error = bezier(x1_, x2_, s) - t;
        if (std::abs(error) < 1e-12) {
            return bezier(y1_, y2_, s);
        }
        const double slope = bezierSlope(x1_, x2_, s);
        if (std::abs(slope) < 1e-6) {
            break;
        }
        s -= error / slope;
    }
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(x1_, x2_, s);
        if (std::abs(x - t) < 1e-9) {
            break;
        }
        (x < t ? lo : hi) = s;
        s = (lo + hi) * 0.5;
    }
    return bezier(y1_, y2_, s);
}

} // namespace platform::ui
