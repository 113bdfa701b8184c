/*
 * Tests the shared animation presets. The timing curves are cubic Bézier curves, and the springs
 * are spring animations with a response, a damping fraction and a blend duration. Each preset is
 * handed out by reference, so the tests compare addresses as well as values. Repeated reads, and
 * reads raced from eight threads, must see the same object. The points helper flattens a curve's
 * two inner control points into one array for comparison.
 */
#include "foundation/AnimationPresets.hpp"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace kelvara;

namespace {

// Control points 1 and 2 are the inner ones, while 0 and 3 are the fixed ends, so the array reads
// x1, y1, x2, y2.
std::array<float, 4> points(const CAMediaTimingFunction::Curve& curve) {
    const auto a = curve->controlPoint(1);
    const auto b = curve->controlPoint(2);
    return {a[0], a[1], b[0], b[1]};
}

} // namespace

TEST(TimingCurves, ReadTwiceGivesTheSameObjectWithItsPoints) {
    const auto& first = CAMediaTimingFunction::easeOutExpo();
    EXPECT_EQ(first.get(), CAMediaTimingFunction::easeOutExpo().get());
    EXPECT_EQ(points(first), (std::array<float, 4>{0.19f, 1, 0.22f, 1}));
    EXPECT_EQ(points(CAMediaTimingFunction::easeOutQuart()),
              (std::array<float, 4>{0.165f, 0.84f, 0.44f, 1}));
}

// Back curves overshoot, so y values below 0 or above 1 must come through exactly as given.
TEST(TimingCurves, BackCurvesKeepTheirPointsUnclamped) {
    EXPECT_EQ(points(CAMediaTimingFunction::easeInOutBack()),
              (std::array<float, 4>{0.68f, -0.55f, 0.265f, 1.55f}));
    EXPECT_EQ(points(CAMediaTimingFunction::easeInBack())[1], -0.28f);
    EXPECT_EQ(points(CAMediaTimingFunction::easeOutBack())[3], 1.275f);
}

TEST(TimingCurves, SystemCurvesHaveTheirDocumentedPoints) {
    EXPECT_EQ(points(CAMediaTimingFunction::linear()), (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(points(CAMediaTimingFunction::easeInEaseOut()),
              (std::array<float, 4>{0.42f, 0, 0.58f, 1}));
    EXPECT_EQ(points(CAMediaTimingFunction::default_()),
              (std::array<float, 4>{0.25f, 0.1f, 0.25f, 1}));
    EXPECT_NE(CAMediaTimingFunction::easeIn().get(), CAMediaTimingFunction::easeOut().get());
}

TEST(TimingCurves, CurvesBendTheProgress) {
    const auto& expo = CAMediaTimingFunction::easeOutExpo();
    EXPECT_EQ(expo->valueAt(0), 0);
    EXPECT_EQ(expo->valueAt(1), 1);
    EXPECT_GT(expo->valueAt(0.2), 0.7); // most of the move happens early
    EXPECT_NEAR(CAMediaTimingFunction::linear()->valueAt(0.3), 0.3, 1e-9);
}

// Eight threads ask for easeInOutCirc at once, and every pointer they get must match the first.
TEST(TimingCurves, ThreadsRacingForANewCurveGetTheSameObject) {
    std::array<const platform::appkit::TimingFunction*, 8> seen{};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back(
            [&seen, i] { seen[i] = CAMediaTimingFunction::easeInOutCirc().get(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto* curve : seen) {
        ASSERT_EQ(curve, seen[0]);
    }
    EXPECT_EQ(points(CAMediaTimingFunction::easeInOutCirc()),
              (std::array<float, 4>{0.785f, 0.135f, 0.15f, 0.86f}));
}

// One row per spring preset: a name for the test, the function that reads the preset, and its
// expected parameters.
struct SpringCase {
    const char* name;
    const platform::ui::Animation& (*read)();
    double response;
    double damping;
    double blend;
};

class Springs : public ::testing::TestWithParam<SpringCase> {};

TEST_P(Springs, AreSpringAnimationsWithTheirParameters) {
    const auto& c = GetParam();
    const platform::ui::Animation& spring = c.read();
    EXPECT_TRUE(spring.isSpring());
    EXPECT_EQ(spring.response(), c.response);
    EXPECT_EQ(spring.dampingFraction(), c.damping);
    EXPECT_EQ(spring.blendDuration(), c.blend);
    EXPECT_EQ(&spring, &c.read()); // one shared object, not a new value per read
}

INSTANTIATE_TEST_SUITE_P(
    Presets, Springs,
    ::testing::Values(SpringCase{"fluid", &Animation::fluidSpring, 0.4, 0.45, 0},
                      SpringCase{"snappy", &Animation::snappySpring, 0.3, 0.65, 0},
                      SpringCase{"instant", &Animation::instantSpring, 0.15, 0.7, 0.25},
                      SpringCase{"fast", &Animation::fastSpring, 0.15, 0.7, 0.25},
                      SpringCase{"bouncy", &Animation::bouncySpring, 0.4, 0.25, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpringPresets, InstantAndFastAreEqualYetSeparateObjects) {
    // Instant and fast compare equal by value (both 0.15, 0.7, 0.25) but are two separate objects.
    EXPECT_EQ(Animation::instantSpring(), Animation::fastSpring());
    EXPECT_NE(&Animation::instantSpring(), &Animation::fastSpring());
}

TEST(SpringPresets, DriveAChangeLikeAnyAnimation) {
    // A copy taken by a view paces the change exactly as the shared preset does.
    const platform::ui::Animation copy = Animation::bouncySpring();
    EXPECT_EQ(copy.progress(0.2), Animation::bouncySpring().progress(0.2));
    // The loosely damped bouncy spring overshoots further than the fluid one.
    double bouncyPeak = 0;
    double fluidPeak = 0;
    // Samples progress every 0.01 over the first second. A peak above 1.0 shows overshoot, and
    // bouncy's damping of 0.25 overshoots further than fluid's 0.45.
    for (double t = 0; t < 1.0; t += 0.01) {
        bouncyPeak = std::max(bouncyPeak, Animation::bouncySpring().progress(t));
        fluidPeak = std::max(fluidPeak, Animation::fluidSpring().progress(t));
    }
    EXPECT_GT(fluidPeak, 1.0);
    EXPECT_GT(bouncyPeak, fluidPeak);
    // By time 2.0 the instant spring, with a response of 0.15, has settled to within 0.001 of the
    // end.
    EXPECT_NEAR(Animation::instantSpring().progress(2.0), 1.0, 1e-3);
}

TEST(SpringPresets, ThreadsRacingForANewSpringGetTheSameObject) {
    std::array<const platform::ui::Animation*, 8> seen{};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &Animation::snappySpring(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto* spring : seen) {
        ASSERT_EQ(spring, seen[0]);
    }
    EXPECT_EQ(seen[0]->response(), 0.3);
}
