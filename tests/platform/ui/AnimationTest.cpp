/*
 * Tests the animation layer against the main executor's virtual clock. UnitCurve and Animation are
 * first checked as pure timing functions. ViewHost then renders small views whose changes animate
 * through withAnimation, through an animation tied to a value, through animationFrames and through
 * transitions. Time moves only when ExecutorDriver::advance is called, so each test reads pixels
 * or recorded values at exact points in an animation. Views are black shapes over white, so a red
 * value of 0 means black and 255 means white. The test that turns on immediate completion turns it
 * off again.
 */
#include "platform/render/Image.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/GeometryEffect.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace platform::ui {
namespace {

using namespace std::chrono_literals;
using runtime::ExecutorDriver;
using runtime::MainExecutor;

TEST(UnitCurve, FollowsItsControlPoints) {
    EXPECT_DOUBLE_EQ(UnitCurve::linear().value(0.3), 0.3);
    const UnitCurve expo(0.19, 1, 0.22, 1);
    EXPECT_EQ(expo.value(0), 0);
    EXPECT_EQ(expo.value(1), 1);
    EXPECT_GT(expo.value(0.2), 0.75) << "an ease-out curve is mostly done early";
    const UnitCurve easeInOut = UnitCurve::easeInOut();
    // easeInOut passes the midpoint exactly and lags behind linear in its first half.
    EXPECT_NEAR(easeInOut.value(0.5), 0.5, 1e-6);
    EXPECT_LT(easeInOut.value(0.25), 0.25);
    // Curves that overshoot are passed through, not clamped.
    const UnitCurve back(0.68, -0.55, 0.265, 1.55);
    EXPECT_LT(back.value(0.1), 0);
    EXPECT_GT(back.value(0.9), 1);
}

TEST(AnimationTiming, SpringsSettleAndTimingCurvesEndOnTime) {
    const Animation linear = Animation::linear(2);
    // A 2-second linear animation is 0.25 of the way at 0.5 s.
    EXPECT_NEAR(linear.progress(0.5), 0.25, 1e-9);
    EXPECT_TRUE(linear.isFinished(2));
    // At 0.5 s this is still inside the 1 s delay, so progress is 0. At 1.5 s it has run 0.5 s at
    // double speed, covering 1 s of 2, so progress is 0.5.
    const Animation delayed = linear.delay(1).speed(2);
    EXPECT_DOUBLE_EQ(delayed.progress(0.5), 0);
    EXPECT_NEAR(delayed.progress(1.5), 0.5, 1e-9);
    const Animation spring = Animation::spring(0.3, 0.65);
    EXPECT_GT(spring.totalDuration(), 0.3);
    // The spring reaches exactly 1 at its total duration, which exceeds its first argument.
    EXPECT_DOUBLE_EQ(spring.progress(spring.totalDuration()), 1);
    double peak = 0;
    for (double t = 0; t < spring.totalDuration(); t += 0.01) {
        peak = std::max(peak, spring.progress(t));
    }
    EXPECT_GT(peak, 1) << "an underdamped spring overshoots";
    // With 1.0 as its second argument the spring never goes past 1, checked every 10 ms.
    const Animation critical = Animation::spring(0.5, 1.0);
    for (double t = 0; t < critical.totalDuration(); t += 0.01) {
        EXPECT_LE(critical.progress(t), 1 + 1e-9);
    }
    // With repeatCount(2, true) the second pass runs back down, giving 0.5 at 1.5 s and 0.25 at
    // 1.75 s, while at 2 s the animation reports 1.
    const Animation twice = Animation::linear(1).repeatCount(2, true);
    EXPECT_NEAR(twice.progress(0.5), 0.5, 1e-9);
    EXPECT_NEAR(twice.progress(1.5), 0.5, 1e-9);
    EXPECT_NEAR(twice.progress(1.75), 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(twice.progress(2), 1);
}

// A white 100 x 20 track with a 10 x 10 black dot. Tapping the dot toggles its visibility and
// moves it 50 points right, both within one 1-second linear animation.
struct Fader {
    View body(Context& cx) const {
        auto shown = cx.state(true);
        auto x = cx.state(0.0);
        return ZStack(Alignment::topLeading(), {Rectangle().fill(Color::white()).frame(100, 20),
                                                Rectangle()
                                                    .fill(Color::black())
                                                    .frame(10, 10)
                                                    .offset(*x, 0)
                                                    .opacity(*shown ? 1.0 : 0.0)
                                                    .id("dot")
                                                    .onTapGesture([shown, x] {
                                                        // Both changes are made inside withAnimation, so
                                                        // they animate together over one second instead of
                                                        // applying at once.
                                                        withAnimation(Animation::linear(1), [&] {
                                                            shown.set(!*shown);
                                                            x.set(*x + 50);
                                                        });
                                                    })});
    }
};

// Returns the red channel; over a white background it tells how dark the point is.
double alphaAt(ViewHost& host, Point p) {
    return host.renderImage().pixelAt(p).red;
}

TEST(ImplicitAnimation, ChangesMadeInWithAnimationMoveOnTheVirtualClock) {
    ViewHost host(Fader{});
    host.update();
    // The tap lands on the dot at (5, 5) and starts the animation.
    host.mouseDown({5, 5});
    host.mouseUp({5, 5});
    const auto dot = [&host] { return host.find("dot")->transformToHost().apply({0, 0}); };
    (void)dot;
    // At the start the dot is black at x 0..10 and the white track behind it.
    EXPECT_LT(alphaAt(host, {5, 5}), 10);
    ExecutorDriver::shared().advance(500ms);
    // Halfway: the dot has moved 25 points and is half faded.
    const auto image = host.renderImage();
    // At 500 ms the dot has moved 25 points to x 25..35 and is half transparent. So (5, 5) shows
    // white track and (30, 5) shows a middle grey.
    EXPECT_EQ(image.pixelAt({5, 5}).red, 255);
    EXPECT_NEAR(image.pixelAt({30, 5}).red, 128, 3);
    // Another 600 ms passes the 1-second end: the dot sits at x 50..60, fully faded, and no
    // animation remains.
    ExecutorDriver::shared().advance(600ms);
    EXPECT_EQ(host.renderImage().pixelAt({55, 5}).red, 255) << "faded out";
    EXPECT_FALSE(host.hasRunningAnimations());
}

TEST(ImplicitAnimation, TheSwitchCompletesAnimationsAtOnce) {
    // With the switch on, the tap's changes land without advancing the clock. The switch is turned
    // off at the end because it outlives this host.
    setAnimationsCompleteImmediately(true);
    ViewHost host(Fader{});
    host.update();
    host.mouseDown({5, 5});
    host.mouseUp({5, 5});
    EXPECT_EQ(host.renderImage().pixelAt({55, 5}).red, 255);
    EXPECT_FALSE(host.hasRunningAnimations());
    setAnimationsCompleteImmediately(false);
}

// A black bar value wide over a white 100-wide track. The animation applies only when value
// changes.
struct Bar {
    double value;
    View body(Context&) const {
        return ZStack(Alignment::leading(), {Rectangle().fill(Color::white()).frame(100, 10),
                                             Rectangle().fill(Color::black()).frame(value, 10)})
            .animation(Animation::linear(1), value);
    }
};

TEST(ImplicitAnimation, AnAnimationTiedToAValueAnimatesItsChangesOnly) {
    ViewHost host(Bar{20});
    host.update();
    // Replacing the root with width 80 changes value, so the bar animates from 20 to 80 over one
    // second.
    host.setRootView(Bar{80});
    host.update();
    ExecutorDriver::shared().advance(500ms);
    const auto image = host.renderImage();
    // At 500 ms the width is 20 + 60 × 0.5 = 50, so x 45 is black and x 55 is white.
    EXPECT_EQ(image.pixelAt({45, 5}).red, 0) << "the bar is halfway from 20 to 80 wide";
    EXPECT_EQ(image.pixelAt({55, 5}).red, 255);
    ExecutorDriver::shared().advance(600ms);
    EXPECT_EQ(host.renderImage().pixelAt({75, 5}).red, 0);
}

// Two bars whose widths change together, each with its own linear animation.
struct TwoBars {
    double width;
    double firstSeconds;
    double secondSeconds;
    View body(Context&) const {
        return VStack(
            {Rectangle().frame(width, 10).animation(Animation::linear(firstSeconds), width),
             Rectangle().frame(width, 10).animation(Animation::linear(secondSeconds), width)});
    }
};

// When the animations of one change end, the host asks to be drawn once more; animations that
// end at the same moment share that request.
TEST(ImplicitAnimation, TheHostAsksForADrawingWhenEachAnimationEnds) {
    struct Case {
        double first;
        double second;
        size_t timers;
        std::vector<uint64_t> endsMs;
    };
    // Equal durations share one timer ending at 1000 ms. Different durations get one timer each,
    // and endsMs lists them in time order, not bar order.
    const std::vector<Case> cases = {
        {1, 1, 1, {1000}},
        {1, 2, 2, {1000, 2000}},
        {2, 0.5, 2, {500, 2000}},
    };
    for (const auto& c : cases) {
        auto& driver = ExecutorDriver::shared();
        ViewHost host(TwoBars{20, c.first, c.second});
        host.update();
        std::vector<uint64_t> asked;
        host.setNeedsDisplayHandler([&] { asked.push_back(MainExecutor::shared().now()); });
        const size_t timersBefore = driver.pendingTimers();
        const uint64_t start = MainExecutor::shared().now();
        host.setRootView(TwoBars{80, c.first, c.second});
        host.update();
        // Counts only the timers added by this change, since other timers may already be pending.
        EXPECT_EQ(driver.pendingTimers() - timersBefore, c.timers) << c.first << ", " << c.second;
        // Drops requests made during the update itself, so only those from animation ends remain.
        asked.clear();
        driver.advance(3s);
        std::vector<uint64_t> endsMs;
        for (const uint64_t at : asked) {
            // Divided by 1,000,000 to give milliseconds since the change.
            endsMs.push_back((at - start) / 1000000);
        }
        EXPECT_EQ(endsMs, c.endsMs) << c.first << ", " << c.second;
        EXPECT_FALSE(host.hasRunningAnimations());
    }
}

// A bar whose width changes with a one-second linear animation, or at once; every frame of
// its width is recorded.
struct Watched {
    double width;
    bool animated;
    // Not owned; points at the test's vector, which receives one entry per reported frame.
    std::vector<std::vector<double>>* frames;
    View body(Context&) const {
        return animationFrames(Rectangle().frame(width, 10), {width},
                               [f = frames](const std::vector<double>& v) { f->push_back(v); })
            .animation(animated ? std::optional(Animation::linear(1)) : std::nullopt, width);
    }
};

TEST(AnimationFrames, EachDrawingInFlightAndTheArrivalHandOverTheShownValue) {
    std::vector<std::vector<double>> frames;
    ViewHost host(Watched{20, true, &frames}, Size{100, 10});
    host.renderImage();
    EXPECT_TRUE(frames.empty()) << "neither appearing nor drawing at rest is a frame";
    host.setRootView(Watched{80, true, &frames});
    host.update();
    // At 250 ms a linear change from 20 to 80 shows 20 + 60 × 0.25 = 35, and at 500 ms it shows
    // 50.
    ExecutorDriver::shared().advance(250ms);
    host.renderImage();
    ExecutorDriver::shared().advance(250ms);
    host.renderImage();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_NEAR(frames[0].at(0), 35, 1e-6);
    EXPECT_NEAR(frames[1].at(0), 50, 1e-6);
    // Past the end, the final value 80 is reported without a draw. Drawing afterwards adds no
    // frame, so the size stays 3.
    ExecutorDriver::shared().advance(600ms);
    EXPECT_EQ(frames.back(), std::vector<double>{80}) << "the arrival, with nothing drawn";
    host.renderImage();
    EXPECT_EQ(frames.size(), 3u);
    // With animated false, the change to 30 is reported once, straight away, as the fourth frame.
    host.setRootView(Watched{30, false, &frames});
    host.update();
    EXPECT_EQ(frames.back(), std::vector<double>{30}) << "a change shown at once";
    EXPECT_EQ(frames.size(), 4u);
}

// Tapping the white 40 x 40 square toggles a black 10 x 10 square that enters and leaves with an
// opacity transition lasting one second.
struct Toggler {
    View body(Context& cx) const {
        auto shown = cx.state(true);
        return ZStack(
            Alignment::topLeading(),
            {Rectangle().fill(Color::white()).frame(40, 40).onTapGesture([shown] {
                 withAnimation(Animation::linear(1), [&] { shown.set(!*shown); });
             }),
             *shown
                 ? Rectangle().fill(Color::black()).frame(10, 10).transition(Transition::opacity())
                 : View()});
    }
};

TEST(Transitions, ARemovedViewFadesOutBeforeItGoes) {
    ViewHost host(Toggler{});
    host.update();
    host.mouseDown({30, 30});
    host.mouseUp({30, 30});
    ExecutorDriver::shared().advance(250ms);
    // At 250 ms the removal is a quarter done, so red is near 255 × 0.25 ≈ 64.
    EXPECT_NEAR(host.renderImage().pixelAt({5, 5}).red, 64, 3) << "three quarters visible";
    ExecutorDriver::shared().advance(800ms);
    // After 1050 ms in total the square is gone, and the spot shows white.
    EXPECT_EQ(host.renderImage().pixelAt({5, 5}).red, 255);
    EXPECT_FALSE(host.hasRunningAnimations());
    // Inserted again: fades in.
    host.mouseDown({30, 30});
    host.mouseUp({30, 30});
    ExecutorDriver::shared().advance(500ms);
    // Halfway through fading back in, red is near 128.
    EXPECT_NEAR(host.renderImage().pixelAt({5, 5}).red, 128, 3);
    ExecutorDriver::shared().advance(1s); // the fade ends with the test
}

} // namespace
} // namespace platform::ui
