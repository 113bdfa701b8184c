/*
 * Tests the slider in the SliderTest fixture: pointer drags and clicks, the hover delay, wheel
 * clicks, precise trackpad scrolls and their phases, and sliders that are disabled or take no
 * mouse events. They check the model values a and b and the shared flags draggingSlider and
 * hoveringSlider. Each test calls show() first, then feeds simulated input and moves the simulated
 * clock with advance(), so the timed rules (a 200 ms delay, a 20 ms wait between wheel deliveries)
 * can be checked. FlagLog records each change of a flag after it is made.
 */
#include "tests/ui-kit/SliderFixture.hpp"

namespace kelvara::testing {
namespace {

using platform::input::EventPhase;

// Every value the shared dragging flag was set to, in order.
struct FlagLog {
    // The published values, in the order they arrived.
    std::vector<bool> values;
    // Holds the subscription; the sink captures this, so the log must stay where it was built for
    // as long as it listens.
    platform::reactive::AnyCancellable token;
    // dropFirst leaves out the first value the publisher delivers, so the log holds only what
    // comes after it.
    explicit FlagLog(platform::reactive::Published<bool>& flag)
        : token(flag.publisher().dropFirst().sink([this](bool v) { values.push_back(v); })) {}
};

TEST_F(SliderTest, ADragFromTheLeftEdgeSetsTheValueWhereItEnds) {
    show();
    // Fraction 0 of slider a is its left edge, where the drag starts.
    press(on("a", 0));
    dragTo(on("a", 0.3));
    dragTo(on("a", 0.75));
    EXPECT_TRUE(env->draggingSlider.get()) << "the second change marks the drag at once";
    release();
    // The tolerance is 1/200 of the value range.
    EXPECT_NEAR(model->a.get(), 0.75, 1.0 / 200) << "within a pixel";
    EXPECT_FALSE(env->draggingSlider.get());
    EXPECT_EQ(model->b.get(), 0.5f) << "the other slider is untouched";
}

TEST_F(SliderTest, AClickOnTheTrackJumpsThere) {
    show();
    press(on("a", 0.2));
    release();
    EXPECT_NEAR(model->a.get(), 0.2, 1.0 / 200);
}

TEST_F(SliderTest, DragsPastEitherEndClampTheValue) {
    show();
    const Rect a = frameOf("a");
    press(on("a", 0.5));
    // Five points past either end of the frame must give exactly the range's end, not a value
    // beyond it.
    dragTo({a.minX() - 5, a.midY()});
    EXPECT_EQ(model->a.get(), 0.f);
    dragTo({a.maxX() + 5, a.midY()});
    EXPECT_EQ(model->a.get(), 1.f);
    release();
    EXPECT_EQ(model->a.get(), 1.f);
}

TEST_F(SliderTest, ASingleQuickChangeNeverMarksTheDragButASlowOneDoes) {
    show();
    FlagLog log(env->draggingSlider);
    press(on("a", 0.4));
    advance(100ms);
    release();
    advance(500ms);
    // One false only: the release writes false, but the quick single change never published true.
    EXPECT_EQ(log.values, (std::vector<bool>{false}));
    press(on("a", 0.4));
    advance(200ms);
    EXPECT_TRUE(env->draggingSlider.get()) << "200 ms after the first change";
    release();
    EXPECT_FALSE(env->draggingSlider.get());
}

TEST_F(SliderTest, HoverIsReportedAfterItsDelayOnlyWhenThePointerMoved) {
    show();
    moveTo(on("a", 0.5));
    // 199 ms and then 1 more makes the full 200 ms delay.
    advance(199ms);
    EXPECT_FALSE(env->hoveringSlider.get());
    advance(1ms);
    EXPECT_FALSE(env->hoveringSlider.get()) << "the pointer rested: nothing reported";
    moveTo(on("a", 0.6));
    EXPECT_FALSE(env->hoveringSlider.get()) << "moving within does not enter again";
    // Entering b and then moving within it is a move, so this time the delay ends in a report.
    moveTo(on("b", 0.5));
    moveTo(on("b", 0.55));
    advance(200ms);
    EXPECT_TRUE(env->hoveringSlider.get());
    // The point (1, 1) lies on neither slider.
    moveTo({1, 1});
    EXPECT_FALSE(env->hoveringSlider.get()) << "leaving clears it at once";
}

TEST_F(SliderTest, LeavingBeforeTheDelayCancelsTheHoverReport) {
    show();
    moveTo(on("a", 0.5));
    moveTo({1, 1});
    advance(300ms);
    EXPECT_FALSE(env->hoveringSlider.get());
}

TEST_F(SliderTest, WheelClicksMoveTheHoveredSliderByAHundredthEach) {
    show();
    hover("a");
    platform::sim::wheelClicks(0, 1);
    settle();
    EXPECT_FLOAT_EQ(model->a.get(), 0.51f) << "a turn up raises the value";
    advance(5ms);
    platform::sim::wheelClicks(0, -2); // within 20 ms of the last delivery: they wait
    settle();
    EXPECT_FLOAT_EQ(model->a.get(), 0.51f);
    // 5 + 15 = 20 ms after the last delivery. Of the two down clicks only the last is applied:
    // 0.51 − 0.01 = 0.50.
    advance(15ms);
    EXPECT_FLOAT_EQ(model->a.get(), 0.50f) << "then the latest of them arrives, alone";
    // The dropped click never arrives later.
    advance(100ms);
    EXPECT_FLOAT_EQ(model->a.get(), 0.50f);
    EXPECT_EQ(model->b.get(), 0.5f) << "only the hovered slider moves";
    EXPECT_FALSE(env->draggingSlider.get()) << "wheel clicks move without marking a drag";
}

TEST_F(SliderTest, PreciseScrollsFollowTheirPhasesAndTheInvertedFlag) {
    show();
    hover("a");
    // Fingers down the pad by 5 points: a delta of 5, which lowers the value by 0.05.
    scroll(preciseScroll(-5, EventPhase::changed));
    EXPECT_FLOAT_EQ(model->a.get(), 0.45f);
    EXPECT_TRUE(env->draggingSlider.get()) << "a changing gesture marks the drag";
    // Each scroll comes 20 ms after the previous one, past the window in which wheel deliveries
    // wait.
    advance(20ms);
    scroll(preciseScroll(-5, EventPhase::changed, true));
    EXPECT_FLOAT_EQ(model->a.get(), 0.5f) << "inverted: the same deltas raise it";
    advance(20ms);
    // A delta of 12 raises the value by 0.12: 0.5 + 0.12 = 0.62.
    scroll(preciseScroll(12, EventPhase::changed));
    EXPECT_FLOAT_EQ(model->a.get(), 0.62f);
    advance(20ms);
    // An ended phase with no delta clears the flag and leaves the value.
    scroll(preciseScroll(0, EventPhase::ended));
    EXPECT_FALSE(env->draggingSlider.get());
    EXPECT_FLOAT_EQ(model->a.get(), 0.62f);
}

TEST_F(SliderTest, PhasesThatMarkAndUnmarkTheDrag) {
    struct Case {
        EventPhase phase;
        double delta;
        bool before, after;
    };
    // began and mayBegin set the flag. stationary, cancelled and a plain none with no delta clear
    // it. A none with a delta keeps it set.
    const std::vector<Case> cases{
        {EventPhase::began, 1, false, true},      {EventPhase::mayBegin, 0, false, true},
        {EventPhase::stationary, 1, true, false}, {EventPhase::cancelled, 0, true, false},
        {EventPhase::none, 0, true, false},       {EventPhase::none, 1, true, true},
    };
    show();
    hover("a");
    for (const auto& c : cases) {
        // The flag is preset so each case shows whether its phase sets it, clears it or leaves it.
        env->draggingSlider = c.before;
        advance(20ms);
        scroll(preciseScroll(c.delta, c.phase));
        EXPECT_EQ(env->draggingSlider.get(), c.after) << static_cast<int>(c.phase);
    }
}

TEST_F(SliderTest, ScrollsClampToTheRange) {
    show();
    hover("a");
    // 0.5 + 0.8 = 1.3, clamped to 1. Then 1 − 2.5, clamped to 0.
    scroll(preciseScroll(80, EventPhase::changed));
    EXPECT_EQ(model->a.get(), 1.f);
    advance(20ms);
    scroll(preciseScroll(-250, EventPhase::changed));
    EXPECT_EQ(model->a.get(), 0.f);
}

TEST_F(SliderTest, ASwipeMovesTheValueAndItsGlideDoesNot) {
    show();
    hover("a");
    FlagLog log(env->draggingSlider);
    platform::sim::trackpadSwipe({.deltaY = 40, .steps = 4, .momentumSteps = 3, .interval = 25ms});
    advance(30ms);
    EXPECT_TRUE(env->draggingSlider.get());
    advance(80ms); // the gesture has ended, the glide runs
    // The 40 points of the swipe raise the value by 0.4: 0.5 + 0.4 = 0.9.
    EXPECT_FLOAT_EQ(model->a.get(), 0.9f);
    EXPECT_FALSE(env->draggingSlider.get());
    advance(500ms);
    EXPECT_FLOAT_EQ(model->a.get(), 0.9f) << "momentum events never move the value";
    // Exactly two changes: set once during the swipe, cleared once when it ends.
    EXPECT_EQ(log.values, (std::vector<bool>{true, false}));
}

TEST_F(SliderTest, EverySliderClearsTheSharedDragFlagOnAStillPlainScroll) {
    show();
    hover("a");
    hover("b"); // both sliders now listen to the scroll wheel
    scroll(preciseScroll(-5, EventPhase::changed));
    ASSERT_TRUE(env->draggingSlider.get());
    moveTo({1, 1}); // inside the panel, on no slider
    advance(20ms);
    scroll(preciseScroll(0, EventPhase::none));
    EXPECT_FALSE(env->draggingSlider.get());
    // b, hovered last, took the earlier scroll: 0.5 − 0.05.
    EXPECT_FLOAT_EQ(model->b.get(), 0.45f);
}

TEST_F(SliderTest, ADisabledSliderIgnoresInputButFollowsTheHover) {
    bool enabled = false;
    show({.enableText = "Enable", .enable = [&enabled] { enabled = true; }}, {}, true);
    hover("a");
    EXPECT_FALSE(env->hoveringSlider.get());
    platform::sim::wheelClicks(0, 2);
    settle();
    press(on("a", 0.9));
    dragTo(on("a", 0.1));
    release();
    EXPECT_EQ(model->a.get(), 0.5f);
    EXPECT_FALSE(env->draggingSlider.get());
    // The enable button shows while hovered, above the text of its red face, and acts.
    const Rect a = frameOf("a");
    // Samples the middle of the slider, three points below its top edge.
    const auto face = picture().pixel(static_cast<int>(a.midX()), static_cast<int>(a.minY() + 3));
    EXPECT_GT(face.red, 200);
    ASSERT_LT(face.green, 150) << "the red enable button";
    // The click lands on the enable button instead of moving the slider.
    press(on("a", 0.5));
    release();
    EXPECT_TRUE(enabled);
}

TEST_F(SliderTest, WithoutMouseEventsTheSliderLeavesValueAndFlagsAlone) {
    show({.acceptsMouseEvents = Binding<bool>::constant(false)});
    hover("a");
    EXPECT_FALSE(env->hoveringSlider.get());
    env->hoveringSlider = true; // even when another slider claimed the hover
    scroll(preciseScroll(5, EventPhase::changed));
    press(on("a", 0.9));
    dragTo(on("a", 0.1));
    release();
    EXPECT_EQ(model->a.get(), 0.5f);
    EXPECT_FALSE(env->draggingSlider.get());
}

} // namespace
} // namespace kelvara::testing
