#pragma once

#include "platform/ui/UnitCurve.hpp"

#include <optional>

namespace platform::ui {

// How a change moves from its old to its new value over time: a timing curve over a
// duration, or a spring. Delay, speed and repetition apply to either.
class Animation {
public:
    static Animation timingCurve(UnitCurve curve, double duration);
    static Animation linear(double duration = 0.35);
    static Animation easeIn(double duration = 0.35);
    static Animation easeOut(double duration = 0.35);
    static Animation easeInOut(double duration = 0.35);
    static Animation defaultAnimation() { return easeInOut(0.35); }
    // response: seconds for one period of the undamped spring; dampingFraction 1 settles
    // without overshoot. The blend duration is kept and not used for pacing.
    static Animation spring(double response = 0.55, double dampingFraction = 0.825,
                            double blendDuration = 0);
    static Animation interactiveSpring(double response = 0.15, double dampingFraction = 0.86,
                                       double blendDuration = 0.25);

    Animation delay(double seconds) const;
    Animation speed(double factor) const;
    Animation repeatCount(int count, bool autoreverses = true) const;
    Animation repeatForever(bool autoreverses = true) const;

    // The fraction of the change made after `elapsed` seconds (springs overshoot past 1).
    double progress(double elapsed) const;
    // Seconds until the change has settled, delay and repeats included.
    double totalDuration() const;
    bool isFinished(double elapsed) const { return elapsed >= totalDuration(); }

    bool isSpring() const { return spring_; }
    double response() const { return response_; }
    double dampingFraction() const { return damping_; }
    double blendDuration() const { return blend_; }
    double duration() const { return duration_; }
    const UnitCurve& curve() const { return curve_; }
    bool operator==(const Animation&) const = default;

private:
    Animation() = default;
    double cycleDuration() const;
    double cycleProgress(double t) const;

    bool spring_ = false;
    UnitCurve curve_ = UnitCurve::easeInOut();
    double duration_ = 0.35;
    double response_ = 0;
    double damping_ = 0;
    double blend_ = 0;
    double delay_ = 0;
    double speed_ = 1;
    int repeats_ = 1; // 0: forever
    bool autoreverses_ = false;
};

} // namespace platform::ui
