/*
 * Computes how far an animation has carried a change at a given elapsed time. The factory
 * functions fill one value type, either a timing curve with a duration or a spring with a response
 * and a damping, and the modifiers return altered copies. progress removes the delay, applies the
 * speed, splits the time into cycles of cycleDuration, evaluates one cycle with cycleProgress and
 * mirrors odd cycles when autoreversing. totalDuration and isFinished use the same cycle length.
 */
#include "platform/ui/Animation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform::ui {

namespace {

// A spring is taken as settled once it stays within this fraction of the change.
constexpr double kSettleThreshold = 0.001;
// Upper bound in seconds on one spring cycle; it is also the whole cycle of an undamped spring,
// which never settles.
constexpr double kLongestSpring = 10.0;

} // namespace

Animation Animation::timingCurve(UnitCurve curve, double duration) {
    Animation a;
    a.curve_ = curve;
    // A negative duration becomes zero, and progress then jumps straight to 1.
    a.duration_ = std::max(0.0, duration);
    return a;
}
Animation Animation::linear(double d) {
    return timingCurve(UnitCurve::linear(), d);
}
Animation Animation::easeIn(double d) {
    return timingCurve(UnitCurve::easeIn(), d);
}
Animation Animation::easeOut(double d) {
    return timingCurve(UnitCurve::easeOut(), d);
}
Animation Animation::easeInOut(double d) {
    return timingCurve(UnitCurve::easeInOut(), d);
}

Animation Animation::spring(double response, double dampingFraction, double blendDuration) {
    Animation a;
    a.spring_ = true;
    // The floor on response keeps omega = 2π/response finite; a negative damping is taken as none.
    a.response_ = std::max(response, 1e-3);
    a.damping_ = std::max(dampingFraction, 0.0);
    a.blend_ = blendDuration;
    return a;
}

Animation Animation::interactiveSpring(double response, double dampingFraction,
                                       double blendDuration) {
    return spring(response, dampingFraction, blendDuration);
}

Animation Animation::delay(double seconds) const {
    Animation a = *this;
    a.delay_ += seconds;
    return a;
}
Animation Animation::speed(double factor) const {
    Animation a = *this;
    // Factors compose by multiplication; a zero or negative factor leaves the speed unchanged.
    a.speed_ *= factor > 0 ? factor : 1;
    return a;
}
Animation Animation::repeatCount(int count, bool autoreverses) const {
    Animation a = *this;
    a.repeats_ = std::max(1, count);
    a.autoreverses_ = autoreverses;
    return a;
}
Animation Animation::repeatForever(bool autoreverses) const {
    Animation a = *this;
    a.repeats_ = 0;
    a.autoreverses_ = autoreverses;
    return a;
}

double Animation::cycleDuration() const {
    if (!spring_) {
        return duration_;
    }
    const double omega = 2 * std::numbers::pi / response_;
    // zeta is capped at 1 here, so an overdamped spring is timed as a critically damped one.
    // Example: the default spring (0.55, 0.825) has omega ≈ 11.42 and zeta·omega ≈ 9.42, so t =
    // 6.91 / 9.42 ≈ 0.73 s.
    const double zeta = std::min(damping_, 1.0);
    if (zeta <= 0) {
        return kLongestSpring;
    }
    // The envelope e^(-zeta omega t) (times 1 + omega t when critically damped) bounds the
    // distance from the target.
    double t = -std::log(kSettleThreshold) / (zeta * omega);
    if (zeta >= 1) {
        // The factor 1.5 allows for the extra (1 + omega t) term in the critical envelope, which
        // decays more slowly.
        t *= 1.5;
    }
    return std::min(t, kLongestSpring);
}

double Animation::cycleProgress(double t) const {
    const double d = cycleDuration();
    // Once the settle time has passed, the spring returns exactly 1 and drops its last small
    // residual.
    if (t >= d) {
        return 1;
    }
    if (!spring_) {
        return d <= 0 ? 1 : curve_.value(t / d);
    }
    const double omega = 2 * std::numbers::pi / response_;
    const double zeta = damping_;
    // The three branches are the unit-step responses of an underdamped, a critically damped and an
    // overdamped oscillator that starts at rest.
    if (zeta < 1) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double envelope = std::exp(-zeta * omega * t);
        return 1 - envelope * (std::cos(wd * t) + (zeta * omega / wd) * std::sin(wd * t));
    }
    if (zeta == 1) {
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    }
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * omega + root;
    const double r2 = -zeta * omega - root;
    return 1 - (r1 * std::exp(r2 * t) - r2 * std::exp(r1 * t)) / (r1 - r2);
}

double Animation::totalDuration() const {
    if (repeats_ == 0) {
        return std::numeric_limits<double>::infinity();
    }
    // Example: easeInOut(0.35) with repeatCount(3), speed 2 and delay 0.1 gives 0.1 + 0.35·3/2 =
    // 0.625 s.
    return delay_ + cycleDuration() * repeats_ / speed_;
}

double Animation::progress(double elapsed) const {
    if (elapsed >= totalDuration()) {
        return 1;
    }
    const double t = (elapsed - delay_) * speed_;
    if (t <= 0) {
        return 0;
    }
    const double cycle = cycleDuration();
    if (cycle <= 0) {
        return 1;
    }
    const double index = std::floor(t / cycle);
    const double p = cycleProgress(t - index * cycle);
    // Example: linear(1) with repeatForever(true) at elapsed 1.25 gives index 1 and p 0.25; the
    // cycle is odd, so the result is 0.75.
    const bool reversed = autoreverses_ && static_cast<long long>(index) % 2 == 1;
    return reversed ? 1 - p : p;
}

} // namespace platform::ui
