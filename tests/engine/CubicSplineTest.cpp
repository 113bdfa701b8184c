/*
 * Checks the curve CubicSpline builds through (0, 0), an inner (average, target) and (1, 1), with
 * a zero slope asked for at both ends. It must pass through its knots, be flat at the ends, bend
 * alike on both sides of the inner knot, settle ties when the inner knot shares an end's argument,
 * and stay finite for extreme knots.
 */
#include "engine/CubicSpline.hpp"

#include <cmath>
#include <gtest/gtest.h>

using noctavo::CubicSpline;

namespace {

// Every test uses this shape; the trailing zeros are the end slopes that the flat-ends test
// measures.
CubicSpline curve(double average, double target) {
    return CubicSpline({{0, 0}, {average, target}, {1, 1}}, 0, 0);
}

TEST(CubicSpline, PassesThroughItsKnots) {
    const std::vector<std::pair<double, double>> points{
        {0.5, 0.25}, {0.5, 0.75}, {0.2, 0.9}, {0.9, 0.1}, {0.5, 0.5}};
    for (auto [a, t] : points) {
        auto spline = curve(a, t);
        EXPECT_DOUBLE_EQ(spline(0), 0) << a << "," << t;
        EXPECT_NEAR(spline(a), t, 1e-12) << a << "," << t;
        EXPECT_DOUBLE_EQ(spline(1), 1) << a << "," << t;
    }
}

TEST(CubicSpline, TangentIsZeroAtBothEnds) {
    auto spline = curve(0.4, 0.7);
    const double h = 1e-6;
    EXPECT_NEAR((spline(h) - spline(0)) / h, 0, 1e-4);
    EXPECT_NEAR((spline(1) - spline(1 - h)) / h, 0, 1e-4);
}

TEST(CubicSpline, SecondDerivativeIsContinuousAtTheInnerKnot) {
    auto spline = curve(0.3, 0.6);
    const double h = 1e-4, x = 0.3;
    // One-sided second differences taken from each side of the knot each carry an error of order
    // h, hence the loose tolerance below.
    const double left = (spline(x - 2 * h) - 2 * spline(x - h) + spline(x)) / (h * h);
    const double right = (spline(x) - 2 * spline(x + h) + spline(x + 2 * h)) / (h * h);
    EXPECT_NEAR(left, right, 0.05 * std::abs(left) + 0.05);
}

// When the inner knot shares x = 0 with the first knot, the value at 0 is the inner knot's target,
// 0.4, not 0.
TEST(CubicSpline, SharedArgumentAtZeroGivesTheTargetAtZero) {
    auto spline = curve(0, 0.4);
    EXPECT_DOUBLE_EQ(spline(0), 0.4);
    EXPECT_DOUBLE_EQ(spline(1), 1);
}

TEST(CubicSpline, SharedArgumentAtOneGivesOneAtOne) {
    auto spline = curve(1, 0.4);
    EXPECT_DOUBLE_EQ(spline(0), 0);
    EXPECT_DOUBLE_EQ(spline(1), 1);
    EXPECT_NEAR(spline(1 - 1e-9), 0.4, 1e-6); // runs towards (1, target) below 1
}

TEST(CubicSpline, StaysFiniteEverywhereForExtremeKnots) {
    const std::vector<std::pair<double, double>> points{
        {0, 0}, {0, 1}, {1, 0}, {1, 1}, {1e-45, 1}, {1 - 1e-7, 0}, {0.5, 0}, {0.5, 1}};
    for (auto [a, t] : points) {
        auto spline = curve(a, t);
        for (int i = 0; i <= 1000; ++i) {
            EXPECT_TRUE(std::isfinite(spline(i / 1000.0))) << a << "," << t << " at " << i;
        }
    }
}

} // namespace
