#include "foundation/AnimationPresets.hpp"

#include <array>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace kelvara;

namespace {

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

TEST(Springs, HaveTheirParametersAndInstantAndFastAreSeparate) {
    EXPECT_EQ(*Animation::fluidSpring(),
              (SpringAnimation{SpringAnimation::Kind::spring, 0.4, 0.45, 0}));
    EXPECT_EQ(*Animation::snappySpring(),
              (SpringAnimation{SpringAnimation::Kind::spring, 0.3, 0.65, 0}));
    EXPECT_EQ(*Animation::bouncySpring(),
              (SpringAnimation{SpringAnimation::Kind::spring, 0.4, 0.25, 0}));
    EXPECT_EQ(*Animation::instantSpring(), *Animation::fastSpring());
    EXPECT_EQ(Animation::instantSpring()->kind, SpringAnimation::Kind::interactiveSpring);
    EXPECT_NE(Animation::instantSpring().get(), Animation::fastSpring().get());
    EXPECT_EQ(Animation::fastSpring().get(), Animation::fastSpring().get());
}
