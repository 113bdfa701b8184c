/*
 * Drives ScrollView through ViewHost with built wheel and trackpad events and checks that offsets
 * stay within the content's range, skip non-finite deltas, follow content that shrinks, clip
 * drawing and hits, show indicators only when asked for long content, reach coordinate spaces and
 * go to the right nested list. rows, wheel and swipe build contents and events; offsetOf and topOf
 * read a node's scroll offset or frame by id, giving -1 when it is missing. Later parts repeat the
 * wheel and swipe checks in a popover on the simulated desktop, and check a hosting view held to a
 * maximum size.
 */
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/ScrollGestures.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/Popover.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/AnchoredPopover.hpp"
#include "tests/platform/ui/Printers.hpp"
#include "tests/support/DesktopScope.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

using namespace std::chrono_literals;
using input::EventPhase;
using input::InputEvent;

constexpr double kRow = 30;

// `count` rows of 30 points along the axis, "row0" first.
View rows(int count, ScrollAxis axis = ScrollAxis::vertical) {
    std::vector<View> children;
    for (int i = 0; i < count; ++i) {
        // Each row is 30 points along the axis and takes the container's size across it, as row0's
        // width of 100 shows below.
        const View row = Rectangle().fill(Color::gray(i % 2 ? 0.2 : 0.8));
        children.push_back((axis == ScrollAxis::vertical ? row.frame({.height = kRow})
                                                         : row.frame({.width = kRow}))
                               .id("row" + std::to_string(i)));
    }
    return axis == ScrollAxis::vertical ? VStack({.spacing = 0}, children)
                                        : HStack({.spacing = 0}, children);
}

// Wheel clicks: whole lines, no phases.
InputEvent wheel(double dx, double dy) {
    InputEvent e;
    e.type = input::EventType::scrollWheel;
    // No precise deltas and no phases: the host reads these as line clicks, and the tests show
    // each click moving 10 points, a negative count moving toward the end.
    e.scrollingDeltaX = e.deltaX = dx;
    e.scrollingDeltaY = e.deltaY = dy;
    return e;
}

// A trackpad event of points in a gesture.
InputEvent swipe(double dy, EventPhase phase, EventPhase momentum = EventPhase::none) {
    InputEvent e = wheel(0, 0);
    // A precise delta is taken in points, as swipe(-7) moving the list by 7 shows; deltaY is only
    // a tenth of it.
    e.scrollingDeltaY = dy;
    e.deltaY = dy / 10;
    e.hasPreciseScrollingDeltas = true;
    e.phase = phase;
    e.momentumPhase = momentum;
    return e;
}

double offsetOf(ViewHost& host, const std::string& id) {
    Node* node = host.find(id);
    // The expectation records a failure but goes on, so the caller gets -1 instead of a crash when
    // the node or its offset is missing.
    EXPECT_NE(node, nullptr) << id;
    return node ? scrollOffset(*node).value_or(-1) : -1;
}

double topOf(ViewHost& host, const std::string& id) {
    const auto frame = host.frameOf(id);
    EXPECT_TRUE(frame) << id;
    return frame ? frame->minY() : -1;
}

TEST(ScrollView, WheelClicksMoveALineEachWithinTheContentsRange) {
    // 10 rows are 300 points in a 100-point view, so the offset can reach 200.
    ViewHost host(ScrollView(ScrollAxis::vertical, false, rows(10)).id("list"), Size{100, 100});
    EXPECT_EQ(host.frameOf("row0"), Rect::make(0, 0, 100, 30)) << "the width is the view's";
    struct Step {
        double clicks;
        bool moves;
        double offset;
    };
    // 300 points of rows in 100: the offset stays within [0, 200].
    const Step steps[] = {{1, false, 0},    {-3, true, 30}, {-30, true, 200},
                          {-1, false, 200}, {5, true, 150}, {100, true, 0}};
    for (const Step& s : steps) {
        // scrollWheel returns whether the offset changed, not whether the event was handled.
        EXPECT_EQ(host.scrollWheel({50, 50}, wheel(0, s.clicks)), s.moves) << s.clicks;
        EXPECT_EQ(offsetOf(host, "list"), s.offset) << s.clicks;
        EXPECT_EQ(topOf(host, "row0"), -s.offset) << "the content moves by the offset";
        EXPECT_EQ(topOf(host, "row9"), 270 - s.offset);
    }
    // The point y 150 is outside the 100-point view, so the event moves nothing.
    EXPECT_FALSE(host.scrollWheel({50, 150}, wheel(0, -1))) << "outside the view";
    EXPECT_EQ(offsetOf(host, "list"), 0);
}

TEST(ScrollView, DeltasBeyondMeasureMoveNoFurtherThanTheEnds) {
    ViewHost host(ScrollView(ScrollAxis::vertical, false, rows(10)).id("list"), Size{100, 100});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = std::numeric_limits<double>::max();
    struct Step {
        InputEvent event;
        bool moves;
        double offset;
    };
    // Non-finite deltas are dropped; a huge click count becomes too large once turned into points
    // and is dropped like the infinite one, while a huge finite swipe in points clamps to an end.
    const Step steps[] = {
        {wheel(0, nan), false, 0},
        {wheel(0, -inf), false, 0},
        {wheel(0, -huge), false, 0}, // a line each: more than a number can hold
        {swipe(-huge, EventPhase::began), true, 200},
        {swipe(nan, EventPhase::changed), false, 200},
        {swipe(huge, EventPhase::changed), true, 0},
        {swipe(inf, EventPhase::ended), false, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(host.scrollWheel({50, 50}, s.event), s.moves) << s.event.scrollingDeltaY;
        EXPECT_EQ(offsetOf(host, "list"), s.offset) << s.event.scrollingDeltaY;
        EXPECT_EQ(topOf(host, "row0"), -s.offset);
    }
}

TEST(ScrollView, ContentShorterThanTheViewStaysAtTheStart) {
    // 2 rows are 60 points in 100, so there is no range to move through, with indicators or
    // without.
    ViewHost host(ScrollView(ScrollAxis::vertical, true, rows(2)).id("list"), Size{100, 100});
    EXPECT_FALSE(host.scrollWheel({50, 50}, wheel(0, -3)));
    EXPECT_EQ(offsetOf(host, "list"), 0);
    EXPECT_EQ(topOf(host, "row0"), 0);
}

TEST(ScrollView, TheOffsetFollowsAContentThatShrinks) {
    auto list = [](int count) {
        return ScrollView(ScrollAxis::vertical, false, rows(count)).id("list");
    };
    ViewHost host(list(10), Size{100, 100});
    host.scrollWheel({50, 50}, wheel(0, -20));
    EXPECT_EQ(offsetOf(host, "list"), 200);
    // Five rows are 150 points, so the kept 200 is clamped to 150 - 100 = 50 and row4 at 120 shows
    // at 70.
    host.setRootView(list(5)); // 150 points: at most 50
    EXPECT_EQ(offsetOf(host, "list"), 50);
    EXPECT_EQ(topOf(host, "row4"), 70);
}

TEST(ScrollView, OnlyWhatShowsInsideTheFrameIsDrawnAndHit) {
    std::vector<std::string> taps;
    auto tapping = [&taps](int count) {
        std::vector<View> children;
        for (int i = 0; i < count; ++i) {
            const std::string name = "row" + std::to_string(i);
            children.push_back(Rectangle()
                                   .fill(Color::rgb(1, 0, 0))
                                   .frame({.height = kRow})
                                   .onTapGesture([&taps, name] { taps.push_back(name); }));
        }
        return VStack({.spacing = 0}, children);
    };
    // The blue rectangle fills the 100 x 150 host and the 100 x 100 list lies over its top part,
    // so taps below y 100 reach the rectangle.
    ViewHost host(
        ZStack(Alignment::topLeading(),
               {Rectangle().fill(Color::rgb(0, 0, 1)).onTapGesture([&taps] {
                    taps.push_back("below");
                }),
                ScrollView(ScrollAxis::vertical, false, tapping(10)).frame(100, 100).id("list")}),
        Size{100, 150});
    auto tap = [&host](Point p) {
        // A down and an up at the same point make one tap.
        host.mouseDown(p);
        host.mouseUp(p);
    };
    // Row 3 lies at y 90..120, but the part below the frame is clipped from hits, so the tap
    // reaches the rectangle.
    tap({50, 110}); // row 3 lies there, beyond the frame
    // 12 clicks move 120 points, bringing row 4 from y 120 to the top.
    host.scrollWheel({50, 50}, wheel(0, -12));
    tap({50, 10});  // row 4 moved to the top
    tap({50, 110}); // still below the frame
    EXPECT_EQ(taps, (std::vector<std::string>{"below", "row4", "below"}));
    const auto image = host.renderImage();
    EXPECT_EQ(image.pixel(50, 99).red, 255) << "a row inside";
    // Row 101 is past the list's frame, so the blue rectangle shows there, not a red row.
    EXPECT_EQ(image.pixel(50, 101).blue, 255) << "the rows beyond are clipped";
}

TEST(ScrollView, IndicatorsShowOnlyWhenAskedAndOnlyForLongContent) {
    struct Case {
        bool shows;
        int rows;
        bool drawn;
    };
    // A bar needs both the flag and content longer than the view: 300 points in 100 draw one, 60
    // do not.
    for (const Case c : {Case{false, 10, false}, Case{true, 10, true}, Case{true, 2, false}}) {
        ViewHost host(ScrollView(ScrollAxis::vertical, c.shows,
                                 Rectangle().fill(Color::white()).frame({.height = kRow * c.rows})),
                      Size{100, 100});
        // The content is white, so a drawn bar is what makes the red channel drop below 200.
        const auto pixel = host.renderImage().pixel(96, 10); // on the trailing edge's bar
        EXPECT_EQ(pixel.red < 200, c.drawn) << c.shows << " " << c.rows;
    }
}

// In a scroll view too short for the bar's least length the bar shrinks to the track, and it
// never reaches past the view's edges, wherever the content stands.
TEST(ScrollView, TheIndicatorStaysWithinAShortView) {
    ViewHost host(
        ZStack(Alignment::topLeading(),
               {Color::white(), ScrollView(ScrollAxis::vertical, true,
                                           Rectangle().fill(Color::white()).frame({.height = 300}))
                                    .frame(100, 12)}),
        Size{100, 40});
    // The clicks add up: offsets 0, then 100, then clamped at the end of 300 - 12 = 288.
    for (const double clicks : {0.0, 10.0, 100.0}) {
        host.scrollWheel({50, 6}, wheel(0, -clicks));
        const auto image = host.renderImage();
        EXPECT_LT(image.pixel(96, 6).red, 200) << "a bar at " << clicks;
        // Rows 13 to 39 are below the 12-point view and must keep the white background.
        for (int y = 13; y < 40; ++y) {
            EXPECT_EQ(image.pixel(96, y).red, 255) << "below the view at " << y << ", " << clicks;
        }
    }
}

// The content's minimum y in the scroll view's named space, as a geometry reader reports it.
struct TopKey {
    using Value = double;
    static double defaultValue() { return 1; }
    // Each new value replaces the held one, so the last preference reported wins.
    static void reduce(double& value, const std::function<double()>& next) { value = next(); }
};

TEST(ScrollView, NamedSpacesAndGeometryReadersSeeTheOffset) {
    std::vector<double> tops;
    // The reader sits in the content's background, so it reports the content's top in the scroll
    // view's own space.
    const View content = rows(10).background(GeometryReader([](const GeometryProxy& proxy) {
        return View(Color::clear())
            .preference<TopKey>(proxy.frame(CoordinateSpace::named("scroll")).minY());
    }));
    ViewHost host(ScrollView(ScrollAxis::vertical, false, content)
                      .coordinateSpace("scroll")
                      .onPreferenceChange<TopKey>([&tops](const double& v) { tops.push_back(v); })
                      .padding(20),
                  Size{140, 140});
    // The first update lays the tree out, which reports the resting top of 0 before any scrolling.
    host.update();
    host.scrollWheel({50, 50}, wheel(0, -3));
    host.scrollWheel({50, 50}, wheel(0, -100));
    // 3 clicks give 30, and 100 more would pass the end of 300 - 100 = 200, so the tops are 0, -30
    // and -200.
    EXPECT_EQ(tops, (std::vector<double>{0, -30, -200}));
}

// A vertical list whose first row is a horizontal strip of 10 columns and whose second row
// is a vertical list of 5 rows in 50 points.
View nested() {
    // The outer content is 30 + 50 + 300 = 380 points, so it moves up to 280; the strip's 300
    // columns in 100 move up to 200 and the inner 150 points in 50 up to 100.
    return ScrollView(ScrollAxis::vertical, false,
                      VStack({.spacing = 0}, {ScrollView(ScrollAxis::horizontal, false,
                                                         rows(10, ScrollAxis::horizontal))
                                                  .frame({.height = kRow})
                                                  .id("strip"),
                                              ScrollView(ScrollAxis::vertical, false, rows(5))
                                                  .frame({.height = 50})
                                                  .id("inner"),
                                              rows(10)}))
        .id("outer");
}

TEST(ScrollView, EachAxisGoesToTheInnermostScrollViewThatCanStillMove) {
    ViewHost host(nested(), Size{100, 100});
    const Point overStrip{50, 15}, overInner{50, 50};
    // A horizontal delta goes to the strip, the only horizontal list.
    host.scrollWheel(overStrip, wheel(-2, 0));
    EXPECT_EQ(offsetOf(host, "strip"), 20);
    EXPECT_EQ(offsetOf(host, "outer"), 0);
    // The strip takes the horizontal part, 20 back to 10, and the vertical part passes on to the
    // outer list, which moves to 10.
    host.scrollWheel(overStrip, wheel(1, -1)); // both axes at once
    EXPECT_EQ(offsetOf(host, "strip"), 10);
    EXPECT_EQ(offsetOf(host, "outer"), 10);
    // Still over the strip, which cannot move vertically, so the outer list returns to 0.
    host.scrollWheel({50, 5}, wheel(0, 1)); // back to the top
    // The inner list takes the wheel until its end, then hands it on.
    host.scrollWheel(overInner, wheel(0, -10));
    EXPECT_EQ(offsetOf(host, "inner"), 100);
    EXPECT_EQ(offsetOf(host, "outer"), 0);
    // The inner list is at its end of 100, so the next click moves the outer list.
    host.scrollWheel(overInner, wheel(0, -1));
    EXPECT_EQ(offsetOf(host, "inner"), 100);
    EXPECT_EQ(offsetOf(host, "outer"), 10);
}

TEST(ScrollView, AGestureStaysWithTheScrollViewItBeganOnThroughItsGlide) {
    ViewHost host(nested(), Size{100, 100});
    const Point overInner{50, 50};
    // 60 and 60 points would take the inner list to 120; it stops at 100.
    host.scrollWheel(overInner, swipe(-60, EventPhase::began));
    host.scrollWheel(overInner, swipe(-60, EventPhase::changed));
    host.scrollWheel(overInner, swipe(0, EventPhase::ended));
    // The momentum phase continues the same gesture, so it stays with the inner list at its end.
    host.scrollWheel(overInner, swipe(-30, EventPhase::none, EventPhase::began));
    EXPECT_EQ(offsetOf(host, "inner"), 100);
    EXPECT_EQ(offsetOf(host, "outer"), 0) << "the inner list's end does not pass the gesture on";
    host.scrollWheel(overInner, swipe(0, EventPhase::none, EventPhase::ended));
    // A new gesture begins while the inner list is at its end, so it goes to the outer list.
    host.scrollWheel(overInner, swipe(-7, EventPhase::began));
    EXPECT_EQ(offsetOf(host, "outer"), 7) << "a new gesture starts afresh";
    // The content moved under the pointer: the gesture still moves the list it began on.
    host.scrollWheel(overInner, swipe(-40, EventPhase::changed));
    EXPECT_EQ(offsetOf(host, "outer"), 47);
}

TEST(ScrollView, ADisabledScrollViewDoesNotMove) {
    // disabled stops the list from moving at all, so the wheel reports no change.
    ViewHost host(ScrollView(ScrollAxis::vertical, false, rows(10)).disabled(true).id("list"),
                  Size{100, 100});
    EXPECT_FALSE(host.scrollWheel({50, 50}, wheel(0, -3)));
    EXPECT_EQ(offsetOf(host, "list"), 0);
}

// What a list lets show of a row: the whole row, the part above its bottom edge, or nothing.
TEST(ScrollView, ARowShowsOnlyWhereTheListShowsIt) {
    ViewHost host(ScrollView(ScrollAxis::vertical, false, rows(10)).id("list"), Size{100, 100});
    // Row 3 at y 90..120 shows only its top 10 points; row 4 at 120 shows nothing.
    EXPECT_EQ(host.visibleFrameOf("row0"), Rect::make(0, 0, 100, 30));
    EXPECT_EQ(host.visibleFrameOf("row3"), Rect::make(0, 90, 100, 10));
    EXPECT_EQ(host.visibleFrameOf("row4"), std::nullopt);
    EXPECT_EQ(host.frameOf("row4"), Rect::make(0, 120, 100, 30)) << "laid out all the same";
    // Four clicks move 40 points: row 0 at -40..-10 is gone, row 1 at -10..20 shows 0..20, row 4
    // at 80..110 shows 80..100.
    host.scrollWheel({50, 50}, wheel(0, -4)); // 40 points down
    EXPECT_EQ(host.visibleFrameOf("row0"), std::nullopt);
    EXPECT_EQ(host.visibleFrameOf("row1"), Rect::make(0, 0, 100, 20));
    EXPECT_EQ(host.visibleFrameOf("row4"), Rect::make(0, 80, 100, 20));
    EXPECT_EQ(host.visibleFrameOf("nothing"), std::nullopt);
}

// Scrolling alone switched off: the list stays, its rows stay enabled, and an outer list
// that may scroll takes the wheel instead.
TEST(ScrollView, AScrollDisabledListLeavesTheWheelToTheListAroundIt) {
    const View inner =
        ScrollView(ScrollAxis::vertical, false, rows(10)).frame(100, 100).id("inner");
    const View outer = ScrollView(ScrollAxis::vertical, false,
                                  VStack({.spacing = 0}, {inner.scrollDisabled(true),
                                                          Rectangle().frame({.height = 300})}))
                           .id("outer");
    ViewHost host(outer, Size{100, 100});
    // The wheel falls over the inner list, but its scrolling is off, so the outer list moves 30
    // instead.
    EXPECT_TRUE(host.scrollWheel({50, 50}, wheel(0, -3)));
    EXPECT_EQ(offsetOf(host, "inner"), 0);
    EXPECT_EQ(offsetOf(host, "outer"), 30);
    // Unlike disabled, scrollDisabled leaves the rows enabled in their environment.
    EXPECT_TRUE(host.find("row0")->environment().isEnabled);

    ViewHost alone(
        ScrollView(ScrollAxis::vertical, false, rows(10)).scrollDisabled(true).id("list"),
        Size{100, 100});
    // With no list around it, nothing moves and the wheel reports no change.
    EXPECT_FALSE(alone.scrollWheel({50, 50}, wheel(0, -3)));
    EXPECT_EQ(offsetOf(alone, "list"), 0);
}

// A popover of a 100 x 100 list hanging from a window on the simulated desktop; events go
// where the desktop's pointer is.
class ScrollInPopover : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimulatedDesktop::shared().plugDisplay({});
        // Animations are made to finish at once so the popover does not need time to appear or
        // close.
        setAnimationsCompleteImmediately(true);
        const auto shown = openAnchoredPopover({200, 600}, [] {
            return ScrollView(ScrollAxis::vertical, false, rows(10)).frame(100, 100).id("list");
        });
        anchor = shown.anchor;
        popoverWindow = shown.popover;
        ASSERT_NE(popoverWindow, nullptr);
        const Rect f = popoverWindow->frame();
        // The pointer is placed in the popover's horizontal middle, 30 points from its frame's
        // minimum y, so the desktop's events reach the list.
        sim::SimulatedDesktop::shared().movePointer({f.midX(), f.minY() + 30});
    }
    void TearDown() override {
        AnchoredPopover{anchor, popoverWindow}.close();
        // The flag is set back so it does not carry into later tests.
        setAnimationsCompleteImmediately(false);
    }
    double offset() {
        // The list is found through the hosting view that is the popover window's content.
        auto hosting = std::dynamic_pointer_cast<HostingView>(popoverWindow->contentView());
        Node* node = hosting->host().find("list");
        return node ? scrollOffset(*node).value_or(-1) : -1;
    }

    const testsupport::DesktopScope scope;
    std::shared_ptr<appkit::Window> anchor;
    std::shared_ptr<appkit::Window> popoverWindow;
};

TEST_F(ScrollInPopover, TheWheelScrollsTheListUnderThePointer) {
    // Four clicks move 40 points.
    sim::wheelClicks(0, -4);
    EXPECT_EQ(offset(), 40);
    // Natural scrolling does not flip the sign again, so the same deltas move another 40.
    sim::wheelClicks(0, -4, true); // natural scrolling: the deltas already say the way
    EXPECT_EQ(offset(), 80);
    // 100 clicks up would pass the start and stop at 0.
    sim::wheelClicks(0, 100);
    EXPECT_EQ(offset(), 0);
}

TEST_F(ScrollInPopover, ASwipeMovesTheListAndItsGlideMovesItFurther) {
    bool finished = false;
    // 80 points in 4 steps of 20, 10 ms apart, then 3 momentum steps; the callback runs once the
    // whole swipe is done.
    sim::trackpadSwipe({.deltaY = -80, .steps = 4, .momentumSteps = 3, .interval = 10ms},
                       [&finished] { finished = true; });
    // 45 ms covers the four steps at 10 ms intervals.
    runtime::ExecutorDriver::shared().advance(45ms);
    EXPECT_EQ(offset(), 80) << "four steps of 20 points";
    runtime::ExecutorDriver::shared().advance(100ms);
    ASSERT_TRUE(finished);
    // The momentum steps halve: 10, 5 and 2.5 points after the first 80, 97.5 in all.
    EXPECT_EQ(offset(), 80 + 10 + 5 + 2.5) << "the glide halves at every step";
}

} // namespace
} // namespace platform::ui

namespace platform::ui {
namespace {

// A window's hosting view with a maximum size: 20 rows that scroll above a bar of 40 points,
// 120 points wide; ideally 640 points tall.
TEST(HostingViewMaximumSize, ATallerTreeIsOfferedTheMaximumAndItsWindowFollows) {
    // 20 rows are 600 points and the bar 40, so the tree ideally is 640 tall, and the bar's 120
    // gives the width.
    const View tree =
        VStack({.spacing = 0}, {ScrollView(ScrollAxis::vertical, false, rows(20)),
                                Rectangle().frame({.width = 120, .height = 40}).id("bar")});
    auto hosting = std::make_shared<HostingView>(tree);
    auto window = std::make_shared<appkit::Window>();
    window->setContentView(hosting);
    struct Case {
        std::optional<Size> maximum;
        Size expected;
    };
    // A maximum below 640 holds the height to it, none or a larger one gives 640, exactly 640
    // gives 640, and the last case checks that the size shrinks again after growing.
    for (const auto& c : {Case{Size{500, 300}, {120, 300}}, Case{std::nullopt, {120, 640}},
                          Case{Size{500, 1000}, {120, 640}}, Case{Size{500, 640}, {120, 640}},
                          Case{Size{500, 300}, {120, 300}}}) {
        hosting->setMaximumSize(c.maximum);
        // Running the executor until idle lets the pending size changes reach the hosting view and
        // its window before the checks.
        runtime::ExecutorDriver::shared().runUntilIdle();
        EXPECT_EQ(hosting->frame().size, c.expected);
        EXPECT_EQ(window->frame().size, c.expected);
        // At any height the list takes what the bar leaves, so the bar ends at the bottom edge.
        EXPECT_EQ(hosting->host().frameOf("bar"),
                  Rect::make(0, c.expected.height - 40, 120, 40)); // the bar stays in view
    }
}

} // namespace
} // namespace platform::ui
