/*
 * Tests how a view host routes mouse input through a view tree: drags, hover, buttons, gesture
 * priority, disabled views, hit-testing and toggles. Each test builds a tree inside a ViewHost,
 * sends mouse events in host coordinates and checks what the callbacks captured in locals. Every
 * callback captures those locals by reference, so they must outlive the host that calls them.
 */
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// Collects callback reports: hover tests append strings to events, and drags append locations to
// changed or ended.
struct Recorder {
    std::vector<std::string> events;
    std::vector<Point> changed;
    std::vector<Point> ended;
};

// Builds a drag that records each change and its end into r. With the default minimum distance of
// 0, the press itself counts as the first change, so a click also records.
DragGesture recordingDrag(Recorder& r, double minimumDistance = 0) {
    return DragGesture{.minimumDistance = minimumDistance}
        .onChanged([&r](const DragGestureValue& v) { r.changed.push_back(v.location); })
        .onEnded([&r](const DragGestureValue& v) { r.ended.push_back(v.location); });
}

TEST(Input, DragReportsLocationsInTheViewsOwnCoordinates) {
    Recorder r;
    ViewHost host(
        Rectangle().fill(Color::gray(0.5)).frame(100, 20).gesture(recordingDrag(r)).padding(30));
    // The padding of 30 places the rectangle at (30, 30), so this press is at local (10, 5).
    host.mouseDown({40, 35});
    host.mouseDragged({80, 38});
    host.mouseDragged({200, 0}); // outside: still the same drag, still local
    host.mouseUp({200, 0});
    // The first entry is the press point, because the minimum distance is 0. The later ones
    // subtract the padding: (80, 38) becomes (50, 8) and (200, 0) becomes (170, -30).
    EXPECT_EQ(r.changed, (std::vector<Point>{{10, 5}, {50, 8}, {170, -30}}));
    EXPECT_EQ(r.ended, (std::vector<Point>{{170, -30}}));
}

TEST(Input, DragWaitsForItsMinimumDistanceAndAccountsForOffsets) {
    Recorder r;
    ViewHost host(Rectangle()
                      .fill(Color::gray(0.5))
                      .frame(100, 20)
                      .gesture(recordingDrag(r, 10))
                      .offset(50, 0)
                      .frame(200, 20, Alignment::leading()));
    // The leading frame puts the rectangle at x 0, and the offset of 50 moves it to x 50, so this
    // press is at local (5, 10).
    host.mouseDown({55, 10});
    host.mouseDragged({58, 10});
    // (58, 10) is only 3 points from the press, which is under the minimum of 10.
    EXPECT_TRUE(r.changed.empty());
    host.mouseDragged({70, 10});
    host.mouseUp({70, 10});
    // (70, 10) is 15 points away, so the drag starts there and reports the point locally: 70 - 50
    // = 20.
    EXPECT_EQ(r.changed, (std::vector<Point>{{20, 10}}));
    EXPECT_EQ(r.ended, (std::vector<Point>{{20, 10}}));
}

TEST(Input, HoverEntersOuterFirstAndLeavesInnerFirst) {
    Recorder r;
    auto hover = [&r](std::string name) {
        return [&r, name](bool inside) { r.events.push_back(name + (inside ? "+" : "-")); };
    };
    // The outer hover covers the stack at (10, 10) to (110, 110). The inner square is padded
    // twice, so it lies at (20, 20) to (40, 40).
    ViewHost host(
        ZStack(
            Alignment::topLeading(),
            {Rectangle().fill(Color::gray(0.9)).frame(100, 100),
             Rectangle().fill(Color::gray(0.1)).frame(20, 20).onHover(hover("inner")).padding(10)})
            .onHover(hover("outer"))
            .padding(10));
    host.mouseMoved({5, 5});   // outside both
    host.mouseMoved({80, 80}); // outer only
    host.mouseMoved({25, 25}); // inner too
    host.mouseMoved({26, 26}); // no change
    host.mouseMoved({80, 80}); // back to outer only
    host.mouseMoved({25, 25});
    host.mouseMoved({150, 150}); // out of both at once
    // When one move leaves both views, inner- is recorded before outer-, which mirrors the order
    // on entry.
    EXPECT_EQ(r.events, (std::vector<std::string>{"outer+", "inner+", "inner-", "inner+", "inner-",
                                                  "outer-"}));
}

TEST(Input, AButtonInsideADraggedViewGetsItsOwnClick) {
    Recorder r;
    int clicks = 0;
    // The button is expected at the centre of the 200 by 40 stack, so (100, 20) lands on it. (10,
    // 20) lands on the rectangle alone.
    ViewHost host(ZStack({Rectangle().fill(Color::gray(0.5)).frame(200, 40),
                          Button("Go", [&clicks] { ++clicks; }).frame(40, 20)})
                      .gesture(recordingDrag(r)));
    host.mouseDown({100, 20});
    host.mouseUp({100, 20});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(r.changed.empty());
    EXPECT_TRUE(r.ended.empty());
    host.mouseDown({10, 20});
    host.mouseUp({12, 20});
    // A press that lands off the button reaches the drag around the whole stack.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(r.ended, (std::vector<Point>{{12, 20}}));
}

TEST(Input, SimultaneousAndHighPriorityGestures) {
    Recorder outer, inner;
    ViewHost both(Rectangle()
                      .fill(Color::black())
                      .frame(20, 20)
                      .gesture(recordingDrag(inner))
                      .simultaneousGesture(recordingDrag(outer)));
    // A simultaneous gesture runs alongside the view's own gesture, so both see the click.
    both.mouseDown({5, 5});
    both.mouseUp({5, 5});
    EXPECT_EQ(inner.ended.size(), 1u);
    EXPECT_EQ(outer.ended.size(), 1u);

    Recorder high, low;
    ViewHost preempt(Rectangle()
                         .fill(Color::black())
                         .frame(20, 20)
                         .gesture(recordingDrag(low))
                         .highPriorityGesture(recordingDrag(high)));
    // The high-priority gesture takes the click, and the lower gesture sees nothing.
    preempt.mouseDown({5, 5});
    preempt.mouseUp({5, 5});
    EXPECT_EQ(high.ended.size(), 1u);
    EXPECT_TRUE(low.ended.empty());
}

// Records what the button shows.
struct PressRecorder final : ButtonStyle {
    // This points at a vector the test owns, so that vector must outlive the style.
    std::vector<bool>* pressed;
    // Each time the body is built, this logs the pressed state and returns the label unchanged.
    View makeBody(const ButtonConfiguration& c, Context&) const override {
        pressed->push_back(c.isPressed);
        return c.label;
    }
};

TEST(Input, AButtonShowsPressedWhileHeldInsideAndActsOnlyOnReleaseInside) {
    std::vector<bool> pressed;
    auto style = std::make_shared<PressRecorder>();
    style->pressed = &pressed;
    int clicks = 0;
    ViewHost host(Button(Rectangle().fill(Color::black()).frame(40, 20), [&clicks] { ++clicks; })
                      .buttonStyle(style)
                      .frame(100, 100));
    // The first update draws the button unpressed; clearing the vector keeps only the entries that
    // the presses cause.
    host.update();
    pressed.clear();
    host.mouseDown({50, 50});
    EXPECT_EQ(pressed, (std::vector<bool>{true}));
    // (95, 95) lies outside the 40 by 20 button, so the button shows unpressed while the press
    // continues.
    host.mouseDragged({95, 95});
    EXPECT_EQ(pressed, (std::vector<bool>{true, false}));
    host.mouseUp({95, 95});
    // A release outside the button does not trigger it.
    EXPECT_EQ(clicks, 0);
    host.mouseDown({50, 50});
    host.mouseDragged({95, 95});
    // Coming back inside shows the button pressed again, so the release here triggers it.
    host.mouseDragged({52, 50});
    host.mouseUp({52, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(pressed.back());
}

TEST(Input, ADisabledViewIgnoresPressesButStillSeesTheHover) {
    Recorder r;
    int clicks = 0;
    std::vector<bool> hovers;
    ViewHost host(VStack({.spacing = 0},
                         {Button("Go", [&clicks] { ++clicks; }).frame(40, 20),
                          Rectangle().fill(Color::black()).frame(40, 20).gesture(recordingDrag(r))})
                      .onHover([&hovers](bool h) { hovers.push_back(h); })
                      .disabled(true));
    host.mouseMoved({20, 10});
    host.mouseDown({20, 10});
    host.mouseUp({20, 10});
    host.mouseDown({20, 30});
    host.mouseDragged({30, 30});
    host.mouseUp({30, 30});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(r.changed.empty());
    // Only true is recorded, because the mouse never leaves the stack.
    EXPECT_EQ(hovers, (std::vector<bool>{true}));
}

TEST(Input, HitTestingSkipsClearAndTransparentViewsUnlessAContentShapeSaysSo) {
    int taps = 0;
    auto tap = [&taps] { ++taps; };
    struct Case {
        const char* name;
        View view;
        int expected;
    };
    const std::vector<Case> cases = {
        {"opaque", Rectangle().fill(Color::black()).frame(20, 20).onTapGesture(tap), 1},
        {"clear", View(Color::clear()).frame(20, 20).onTapGesture(tap), 0},
        {"zero opacity",
         Rectangle().fill(Color::black()).frame(20, 20).opacity(0).onTapGesture(tap), 0},
        {"hit testing off",
         Rectangle().fill(Color::black()).frame(20, 20).allowsHitTesting(false).onTapGesture(tap),
         0},
        {"content shape",
         View(Color::clear()).frame(20, 20).contentShape(Rectangle()).onTapGesture(tap), 1},
        {"hidden", Rectangle().fill(Color::black()).frame(20, 20).hidden().onTapGesture(tap), 0},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh host and a reset count, so no case sees another case's tap.
        taps = 0;
        ViewHost host(c.view);
        host.mouseDown({10, 10});
        host.mouseUp({10, 10});
        EXPECT_EQ(taps, c.expected) << c.name;
    }
}

TEST(Input, AViewOnTopTakesTheHitBeforeTheOneBelow) {
    std::vector<std::string> taps;
    // The later child in the stack is drawn on top.
    ViewHost host(ZStack({Rectangle().fill(Color::black()).frame(40, 40).onTapGesture([&] {
                              taps.push_back("below");
                          }),
                          Rectangle().fill(Color::white()).frame(20, 20).onTapGesture([&] {
                              taps.push_back("above");
                          })}));
    // (20, 20) falls inside both rectangles, and the tap goes to the top one; (2, 2) lies only on
    // the bottom one.
    host.mouseDown({20, 20});
    host.mouseUp({20, 20});
    host.mouseDown({2, 2});
    host.mouseUp({2, 2});
    EXPECT_EQ(taps, (std::vector<std::string>{"above", "below"}));
}

TEST(Input, ToggleFlipsItsBinding) {
    bool on = false;
    // The binding reads and writes on directly, so the test can check each flip.
    Binding<bool> isOn([&on] { return on; }, [&on](const bool& v) { on = v; });
    ViewHost host(Toggle("Launch at login", isOn));
    const Size s = host.size();
    host.mouseDown({5, s.height / 2});
    host.mouseUp({5, s.height / 2});
    EXPECT_TRUE(on);
    // A second click at the same point flips the value back.
    host.mouseDown({5, s.height / 2});
    host.mouseUp({5, s.height / 2});
    EXPECT_FALSE(on);
}

} // namespace
} // namespace platform::ui
