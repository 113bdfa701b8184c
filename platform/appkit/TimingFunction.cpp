/*
 * A timing function is a cubic Bézier curve from (0,0) to (1,1) with two stored control points,
 * and the named curves are preset control points. valueAt maps a time fraction to a progress
 * fraction: it finds the curve parameter whose x equals the time, then returns the y at that
 * parameter.
 */
#include "platform/appkit/TimingFunction.hpp"

#include <algorithm>
#include <cmath>

namespace platform::appkit {

std::shared_ptr<const TimingFunction> TimingFunction::named(Name name) {
    switch (name) {
    case Name::linear:
        return controlPoints(0, 0, 1, 1);
    case Name::easeIn:
        return controlPoints(0.42f, 0, 1, 1);
    case Name::easeOut:
        return controlPoints(0, 0, 0.58f, 1);
    case Name::easeInEaseOut:
        return controlPoints(0.42f, 0, 0.58f, 1);
    case Name::defaultCurve:
        break;
    }
    // defaultCurve, and any value outside the enumerators, takes these points.
    return controlPoints(0.25f, 0.1f, 0.25f, 1);
}

std::shared_ptr<const TimingFunction> TimingFunction::controlPoints(float x1, float y1, float x2,
                                                                    float y2) {
    return std::make_shared<const TimingFunction>(x1, y1, x2, y2);
}

std::array<float, 2> TimingFunction::controlPoint(int index) const {
    switch (index) {
    case 1:
        return {points_[0], points_[1]};
    case 2:
        return {points_[2], points_[3]};
    case 3:
        return {1, 1};
    // Index 0, and any index other than 1 to 3, gives the start point.
    default:
        return {0, 0};
    }
}

namespace {

double bezier(double a1, double a2, double s) {
    const double u = 1 - s;
    // One coordinate of the curve at parameter s, with end coordinates 0 and 1 and control
    // coordinates a1 and a2.
    return 3 * u * u * s * a1 + 3 * u * s * s * a2 + s * s * s;
}

double bezierSlope(double a1, double a2, double s) {
    const double u = 1 - s;
    return 3 * u * u * a1 + 6 * u * s * (a2 - a1) + 3 * s * s * (1 - a2);
}

} // namespace

double unitBezierValue(double x1, double y1, double x2, double y2, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // The ends map to themselves, and a curve whose control points lie on the diagonal is the
    // identity, so no solving is needed for these.
    if (t == 0 || t == 1 || (x1 == y1 && x2 == y2)) {
        return t;
    }
    // Find the curve parameter whose x is t: Newton steps, then bisection if they stall.
    double s = t;
    for (int i = 0; i < 16; ++i) {
        // Example: ease-in-ease-out at t 0.5 gives x(0.5) = 0.5 exactly, so the first step returns
        // y(0.5) = 0.5.
        const double error = bezier(x1, x2, s) - t;
        if (std::abs(error) < 1e-12) {
            return bezier(y1, y2, s);
        }
        const double slope = bezierSlope(x1, x2, s);
        // A near-flat slope would throw the Newton step far off, so bisection takes over instead.
        // Bisection also runs when 16 steps pass without converging.
        if (std::abs(slope) < 1e-6) {
            break;
        }
        s -= error / slope;
    }
    double lo = 0, hi = 1;
    s = t;
    // Bisection starts afresh over 0..1. The last midpoint is used whether or not the tolerance
    // was reached within 60 halvings.
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(x1, x2, s);
        if (std::abs(x - t) < 1e-9) {
            break;
        }
        (x < t ? lo : hi) = s;
        s = (lo + hi) * 0.5;
    }
    return bezier(y1, y2, s);
}

double TimingFunction::valueAt(double t) const {
    return unitBezierValue(points_[0], points_[1], points_[2], points_[3], t);
}

} // namespace platform::appkit
