#pragma once

namespace platform::appkit {
class TimingFunction;
}

namespace platform::ui {

// A timing curve: a cubic Bézier from (0, 0) to (1, 1) through two control points, mapping
// the fraction of time elapsed to the fraction of the change made. The y values may lie
// outside 0 to 1 (curves that overshoot).
class UnitCurve {
public:
    constexpr UnitCurve(double x1, double y1, double x2, double y2)
        : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

    static constexpr UnitCurve linear() { return {0, 0, 1, 1}; }
    static constexpr UnitCurve easeIn() { return {0.42, 0, 1, 1}; }
    static constexpr UnitCurve easeOut() { return {0, 0, 0.58, 1}; }
    static constexpr UnitCurve easeInOut() { return {0.42, 0, 0.58, 1}; }
    // The same curve as a window animation's timing function (the library's presets).
    static UnitCurve from(const appkit::TimingFunction& function);

    // Progress at time fraction t; t is clamped to 0...1.
    double value(double t) const;

    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }
    bool operator==(const UnitCurve&) const = default;

private:
    double x1_, y1_, x2_, y2_;
};

} // namespace platform::ui
