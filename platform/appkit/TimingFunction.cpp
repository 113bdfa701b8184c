#include "platform/appkit/TimingFunction.hpp"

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
    default:
        return {0, 0};
    }
}

namespace {

double bezier(double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

} // namespace

double TimingFunction::valueAt(double t) const {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    // x(s) is monotonic for control x values in [0, 1]: bisect for the s with x(s) = t.
    double low = 0, high = 1, s = t;
    for (int i = 0; i < 60; ++i) {
        s = (low + high) / 2;
        if (bezier(s, points_[0], points_[2]) < t) {
            low = s;
        } else {
            high = s;
        }
    }
    return bezier(s, points_[1], points_[3]);
}

} // namespace platform::appkit
