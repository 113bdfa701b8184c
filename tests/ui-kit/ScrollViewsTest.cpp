/*
 * Tests the horizontal and vertical scroll views: the horizontal one's trailing fade, its offset
 * reported through a preference key, its centring of narrow content and its untouchable fade, plus
 * the vertical one's centring and scrolling. `strip` builds a white row in a horizontal view
 * inside a 200 x 40 host. `fadeAt` turns the red channel into fade cover. The panel fixture puts
 * the strip in a window on the simulated desktop, so wheel and swipe events travel through the
 * window as real ones would.
 */
#include "foundation/PanelWindow.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/ScrollGestures.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/HostingView.hpp"
#include "tests/support/AnimationsAtOnce.hpp"
#include "tests/support/DesktopScope.hpp"
#include "tests/ui-kit/HostFixture.hpp"
#include "ui-kit/HScrollView.hpp"
#include "ui-kit/VScrollView.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace kelvara::testing {
namespace {

namespace ui = platform::ui;
using platform::Point;
using platform::Rect;
using platform::Size;

// Host size for the horizontal strip: 200 wide, 40 tall.
constexpr Size kStrip{200, 40};

// Sideways trackpad movement of `points` towards the end of the content.
platform::input::InputEvent towardsEnd(double points) {
    // Negative deltas move towards the end; the coarse delta is a tenth of the precise one, and
    // precise deltas mark the event as a trackpad's.
    platform::input::InputEvent e;
    e.type = platform::input::EventType::scrollWheel;
    e.scrollingDeltaX = -points;
    e.deltaX = -points / 10;
    e.hasPreciseScrollingDeltas = true;
    return e;
}

// A white strip `width` points wide in a horizontal scroll view; the content's offset as its
// key reports it is written to `offset`.
View strip(double width, HScrollView::Options options, std::shared_ptr<double> offset = nullptr) {
    // A `frame` with only a width gives the content that width; `offset` may be null, in which
    // case reports are dropped.
    const View content = ui::Rectangle().fill(Color::white()).frame({.width = width}).id("content");
    return View(HScrollView(options, [content] { return content; }))
        .onPreferenceChange<HorizontalScrollViewOffsetPreferenceKey>([offset](const double& v) {
            if (offset) {
                *offset = v;
            }
        });
}

// A black fade over white content lets the red channel measure how much of the fade shows.
HScrollView::Options blackFade(double radius = 0) {
    return {.gradientColor = Color::black(), .gradientRadius = radius};
}

// How much of the fade covers the trailing column: 0 none, 1 full (the gradient's own alpha
// there is 0.9875 at the last pixel's centre).
double fadeAt(Host& host, Point p) {
    // White content gives 255 in red and black fade lowers it, so a red of 0 reads 1 and 255 reads
    // 0.
    return (255 - host.pixelAt(p).red) / 255.0;
}

// 400 points in 200 can scroll 200, and the fade spans the last 40; its opacity is the hidden part
// over 40, capped at 1: scrolled 170 leaves 30 hidden, 0.75.
TEST(HScrollView, TheFadeFollowsWhatIsHiddenBeyondTheTrailingEdge) {
    struct Case {
        double scrolled;
        double opacity;
    };
    // 400 points in 200: the content ends 200 points in.
    const Case cases[] = {{0, 1}, {100, 1}, {160, 1}, {170, 0.75}, {180, 0.5}, {200, 0}, {300, 0}};
    for (const Case c : cases) {
        // Starts at 1, a value no report gives, so a missing report fails the offset check.
        auto offset = std::make_shared<double>(1);
        Host host(strip(400, blackFade(), offset), kStrip);
        host.host.scrollWheel({100, 20}, towardsEnd(c.scrolled));
        host.settle();
        EXPECT_EQ(*offset, -std::min(c.scrolled, 200.0)) << "the content's left edge";
        EXPECT_NEAR(fadeAt(host, {199, 20}), 0.9875 * c.opacity, 0.01) << c.scrolled;
        EXPECT_NEAR(fadeAt(host, {150, 20}), 0, 0.01) << "the fade covers the trailing fifth";
    }
}

// 120 of 200 is centred at (200 - 120) / 2 = 40, and with no content under the trailing column no
// fade is drawn either.
TEST(HScrollView, NarrowContentIsStretchedAndShowsNoFade) {
    Host host(strip(120, blackFade()), kStrip);
    EXPECT_EQ(host.frame("content").width(), 120);
    EXPECT_EQ(host.frame("content").minX(), 40) << "centred in the full width";
    EXPECT_EQ(host.pixelAt({199, 20}).alpha, 0) << "nothing there: no content, no fade";
}

TEST(HScrollView, WithoutAColourNoFadeIsDrawn) {
    Host host(strip(400, {}), kStrip);
    EXPECT_NEAR(fadeAt(host, {199, 20}), 0, 0.01);
}

TEST(HScrollView, ARadiusRoundsTheFadesCornersAndZeroLeavesThemSquare) {
    Host square(strip(400, blackFade(0)), kStrip);
    Host rounded(strip(400, blackFade(12)), kStrip);
    EXPECT_GT(fadeAt(square, {199, 0}), 0.9);
    // The 12-point corner leaves the top trailing pixel uncovered, while the square fade covers
    // it.
    EXPECT_NEAR(fadeAt(rounded, {199, 0}), 0, 0.01) << "outside the rounded corner";
    EXPECT_GT(fadeAt(rounded, {199, 20}), 0.9) << "the edge between the corners";
}

// A tap under the fade, at x 195, still reaches the content.
TEST(HScrollView, TheFadeTakesNoHits) {
    int taps = 0;
    const View content =
        ui::Rectangle().fill(Color::white()).frame({.width = 400}).onTapGesture([&taps] {
            ++taps;
        });
    Host host(View(HScrollView(blackFade(), [content] { return content; })), kStrip);
    host.host.mouseDown({195, 20});
    host.host.mouseUp({195, 20});
    EXPECT_EQ(taps, 1);
}

// The options passed on first appearance stay; the later view without a colour does not remove the
// fade.
TEST(HScrollView, KeepsTheValuesItFirstAppearedWith) {
    Host host(strip(400, blackFade()), kStrip);
    host.host.setRootView(strip(400, {}).environmentObject(host.env));
    host.settle();
    EXPECT_GT(fadeAt(host, {199, 20}), 0.9) << "the first colour stays";
}

// Each wheel click scrolls 10 points, down to the end of the content: 600 in 300 stops at -300; 40
// tall is centred at (300 - 40) / 2 = 130 and does not move.
TEST(VScrollView, ShortContentIsCentredAndTallContentScrollsWithoutAnIndicator) {
    struct Case {
        double height;
        double wheelClicks;
        Rect frame;
    };
    const Case cases[] = {
        {40, 0, Rect::make(50, 130, 100, 40)},       {40, -5, Rect::make(50, 130, 100, 40)},
        {600, 0, Rect::make(50, 0, 100, 600)},       {600, -10, Rect::make(50, -100, 100, 600)},
        {600, -100, Rect::make(50, -300, 100, 600)},
    };
    for (const Case c : cases) {
        const View content = ui::Rectangle().fill(Color::black()).frame(100, c.height).id("c");
        Host host(View(VScrollView{content}), {200, 300});
        platform::input::InputEvent wheel;
        wheel.type = platform::input::EventType::scrollWheel;
        wheel.scrollingDeltaY = wheel.deltaY = c.wheelClicks;
        host.host.scrollWheel({100, 150}, wheel);
        host.settle();
        EXPECT_EQ(host.frame("c"), c.frame) << c.height << " " << c.wheelClicks;
        EXPECT_EQ(host.pixelAt({196, 20}).alpha, 0) << "no indicator on the trailing edge";
    }
}

// The strip in a panel on the simulated desktop, the pointer over it.
class HScrollViewInPanel : public ::testing::Test {
protected:
    // The pointer is moved to the panel's centre so that simulated wheel and swipe events are sent
    // to this window.
    void SetUp() override {
        platform::sim::SimulatedDesktop::shared().plugDisplay({});
        platform::runtime::ExecutorDriver::shared().runUntilIdle();
        panel = PanelWindow::create(strip(400, blackFade(), offset).frame(200, 40),
                                    platform::appkit::Screen::screens().at(0), std::nullopt);
        panel->show({.point = Point{100, 100}});
        platform::runtime::ExecutorDriver::shared().runUntilIdle();
        const Rect f = panel->frame();
        platform::sim::SimulatedDesktop::shared().movePointer({f.midX(), f.midY()});
    }
    void TearDown() override { panel->forceClose(); }

    // Built before SetUp and destroyed after TearDown, so the desktop and instant animations last
    // for the whole test.
    const testsupport::DesktopScope desktop;
    const testsupport::AnimationsAtOnce atOnce;
    std::shared_ptr<double> offset = std::make_shared<double>(1);
    std::shared_ptr<PanelWindow> panel;
};

// Four clicks back scroll 40; the swipe adds 80 and a glide of 10, 5 and 2.5, each step half the
// one before; once the window ignores the mouse, the wheel leaves the offset at -137.5.
TEST_F(HScrollViewInPanel, TheWheelAndASwipeReachItThroughTheWindow) {
    platform::sim::wheelClicks(-4, 0);
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(*offset, -40);
    platform::sim::trackpadSwipe({.deltaX = -80, .steps = 4, .momentumSteps = 3});
    platform::runtime::ExecutorDriver::shared().advance(std::chrono::seconds(1));
    EXPECT_EQ(*offset, -(40 + 80 + 10 + 5 + 2.5)) << "the swipe and its glide";
    panel->setIgnoresMouseEvents(true);
    platform::sim::wheelClicks(10, 0);
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(*offset, -137.5) << "a window that ignores the mouse does not scroll";
}

} // namespace
} // namespace kelvara::testing
