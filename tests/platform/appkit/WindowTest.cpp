/*
 * Checks Window against the virtual clock and the simulated window server. It covers animated
 * fades and moves, delegate callbacks and notifications, key and borderless behaviour, and
 * settings pushed to the server. It also covers window ordering, layer transitions, and how mouse,
 * scroll and monitors route events. Time moves only through advance, which steps the shared
 * ExecutorDriver, so animations and their completions land at exact points. Tests that need a
 * display open a DesktopScope and plug one into the shared SimulatedDesktop, and shown windows are
 * ordered out before each test ends.
 */
#include "platform/appkit/Window.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/WindowController.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;
using namespace platform::appkit;
using sim::SimulatedDesktop;
using std::chrono::milliseconds;

namespace {

// Records each delegate callback by a short name; windowShouldClose answers with allowClose.
class RecordingDelegate : public WindowDelegate {
public:
    void windowDidBecomeKey(const notify::Notification&) override { events.push_back("key"); }
    void windowDidBecomeMain(const notify::Notification&) override { events.push_back("main"); }
    void windowWillClose(const notify::Notification&) override { events.push_back("close"); }
    void windowDidResize(const notify::Notification&) override { events.push_back("resize"); }
    bool windowShouldClose(Window&) override { return allowClose; }
    std::vector<std::string> events;
    bool allowClose = true;
};

// Records the window location of each mouse-down and sums the vertical scroll deltas.
class ClickWindow : public Window {
public:
    using Window::Window;
    void mouseDown(const Event& e) override { downs.push_back(e.locationInWindow); }
    void scrollWheel(const Event& e) override { scrolled += e.scrollingDeltaY; }
    std::vector<Point> downs;
    double scrolled = 0;
};

// Moves the shared executor's virtual clock forward by ms milliseconds; animations advance only
// through it.
void advance(int ms) {
    runtime::ExecutorDriver::shared().advance(milliseconds(ms));
}

} // namespace

TEST(Window, AnimatedOpacityFollowsTheCurveOnTheVirtualClock) {
    auto window = std::make_shared<Window>();
    window->orderFront();
    bool completed = false;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.duration = 1.0;
            context.timingFunction = TimingFunction::controlPoints(0.19f, 1, 0.22f, 1);
            window->animator().setAlphaValue(0.01);
        },
        [&] { completed = true; });
    // Nothing moves until the clock does, so the alpha is still 1.
    EXPECT_EQ(window->alphaValue(), 1.0);
    advance(200);
    const double early = window->alphaValue();
    const double curve = TimingFunction(0.19f, 1, 0.22f, 1).valueAt(0.2);
    // The alpha is interpolated from 1 to 0.01 by the curve's value at 200 of the 1000 ms.
    EXPECT_NEAR(early, 1 + (0.01 - 1) * curve, 1e-9);
    EXPECT_LT(early, 0.3); // an ease-out curve has done most of the fade
    EXPECT_FALSE(completed);
    advance(800);
    // At the full duration the value is exactly the target, not an approximation from the curve.
    EXPECT_EQ(window->alphaValue(), 0.01);
    // Completion is checked only once the executor has run everything queued.
    runtime::ExecutorDriver::shared().runUntilIdle();
    EXPECT_TRUE(completed);
    auto state = SimulatedDesktop::shared().windowServer().window(window->windowNumber());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->alpha, 0.01); // the window server shows what the window says
    window->orderOut();
}

TEST(Window, ANewerAnimationReplacesTheRunningOneAndDirectSetsAreImmediate) {
    auto window = std::make_shared<Window>();
    AnimationContext::runAnimationGroup([&](AnimationContext& c) {
        c.duration = 1.0;
        window->animator().setAlphaValue(0);
    });
    advance(500);
    // Started mid-fade at 500 ms, the second group takes over the alpha.
    AnimationContext::runAnimationGroup([&](AnimationContext& c) {
        c.duration = 0.1;
        window->animator().setAlphaValue(1);
    });
    advance(100);
    EXPECT_EQ(window->alphaValue(), 1.0);
    advance(1000);
    // The remaining 500 ms of the first animation never pull the alpha back down.
    EXPECT_EQ(window->alphaValue(), 1.0); // the first animation never comes back
    // A direct set outside any group applies at once.
    window->setAlphaValue(0.5);
    EXPECT_EQ(window->alphaValue(), 0.5);
}

namespace {

// A window of 200 by 100 at the origin, set moving to (1230, 10) over 300 ms.
std::shared_ptr<Window> windowMovingAway() {
    auto window = std::make_shared<Window>(Rect::make(0, 0, 200, 100));
    AnimationContext::runAnimationGroup([&](AnimationContext& c) {
        c.duration = 0.3;
        window->animator().setFrameOrigin({1230, 10});
    });
    return window;
}

} // namespace

TEST(Window, AnimatedMoveEndsExactlyAtTheTarget) {
    auto window = windowMovingAway();
    advance(150);
    // Halfway through, the origin is strictly between the start and the target.
    EXPECT_GT(window->frame().minX(), 0);
    EXPECT_LT(window->frame().minX(), 1230);
    advance(150);
    EXPECT_EQ(window->frame(), Rect::make(1230, 10, 200, 100));
}

// A move animates the origin alone: content that changes the window's size meanwhile keeps it.
TEST(Window, AnimatedMoveKeepsASizeSetDuringIt) {
    auto window = windowMovingAway();
    advance(150);
    window->setContentSize({200, 400});
    advance(150);
    EXPECT_EQ(window->frame(), Rect::make(1230, 10, 200, 400));
}

TEST(Window, DelegateHearsKeyMainResizeAndClose) {
    auto window = std::make_shared<Window>();
    auto delegate = std::make_shared<RecordingDelegate>();
    window->setDelegate(delegate);
    int posted = 0;
    // Observes only the resize notifications posted for this window object.
    auto token = notify::NotificationCenter::defaultCenter().addObserver(
        Window::didResizeNotification, window.get(), [&](const auto&) { ++posted; });
    // Becoming key and main gives the key callback, then the main callback.
    window->makeKeyAndOrderFront();
    window->setContentSize({100, 100});
    delegate->allowClose = false;
    // windowShouldClose answers false, so the close is refused and no close callback is recorded.
    window->performClose();
    EXPECT_TRUE(window->isVisible());
    delegate->allowClose = true;
    window->performClose();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"key", "main", "resize", "close"}));
    // One notification is posted for the one resize, alongside the delegate's callback.
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isKeyWindow());
    // Closing the key window leaves the application with no key window.
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
}

TEST(Window, BorderlessWindowCannotBecomeKeyButOrdersFront) {
    // The borderless style keeps the window from becoming key, even when its controller shows it.
    auto panel = std::make_shared<Window>(Rect::make(0, 0, 10, 10), StyleMask::borderless);
    auto controller = WindowController::make(panel);
    // make ties the controller to the window, which reports it back.
    EXPECT_EQ(panel->windowController(), controller);
    controller->showWindow();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isKeyWindow());
    controller->close();
    EXPECT_FALSE(panel->isVisible());
}

// A shown window's settings reach the window server when they change, and a setting made
// again leaves the server's state as it is.
TEST(Window, AShownWindowsChangedSettingsReachTheWindowServer) {
    struct Case {
        const char* name;
        void (*change)(Window&);
        bool (*shows)(const WindowState&);
    };
    // Each case pairs a setter with a check on the server's copy of the window.
    const std::vector<Case> cases = {
        {"level", [](Window& w) { w.setLevel(WindowLevel::screenSaver); },
         [](const WindowState& s) { return s.level == WindowLevel::screenSaver; }},
        {"alpha", [](Window& w) { w.setAlphaValue(0.25); },
         [](const WindowState& s) { return s.alpha == 0.25; }},
        {"sharing", [](Window& w) { w.setSharingType(SharingType::none); },
         [](const WindowState& s) { return s.sharingType == static_cast<int>(SharingType::none); }},
        {"mouse", [](Window& w) { w.setIgnoresMouseEvents(true); },
         [](const WindowState& s) { return s.ignoresMouseEvents; }},
    };
    auto& server = SimulatedDesktop::shared().windowServer();
    for (const auto& c : cases) {
        auto window = std::make_shared<Window>();
        window->orderFrontRegardless();
        ASSERT_TRUE(server.window(window->windowNumber())) << c.name;
        // The check runs before the change, so a passing case shows that the setting came from the
        // change.
        EXPECT_FALSE(c.shows(*server.window(window->windowNumber()))) << c.name;
        c.change(*window);
        EXPECT_TRUE(c.shows(*server.window(window->windowNumber()))) << c.name;
        c.change(*window);
        EXPECT_TRUE(c.shows(*server.window(window->windowNumber()))) << c.name;
        window->orderOut();
    }
}

TEST(Window, WindowServerOrdersByLevelThenRecency) {
    auto low = std::make_shared<Window>();
    auto high = std::make_shared<Window>();
    auto newer = std::make_shared<Window>();
    high->setLevel(WindowLevel::screenSaver);
    low->orderFrontRegardless();
    high->orderFrontRegardless();
    newer->orderFrontRegardless();
    // The list runs front to back: the screenSaver level comes first, then the normal level by
    // recency, newest first.
    EXPECT_EQ(SimulatedDesktop::shared().windowServer().windowList(),
              (std::vector<int>{high->windowNumber(), newer->windowNumber(), low->windowNumber()}));
    newer->orderOut();
    // An ordered-out window leaves the server's list.
    EXPECT_EQ(SimulatedDesktop::shared().windowServer().windowList().size(), 2u);
    high->orderOut();
    low->orderOut();
}

TEST(Window, ContentViewLayerRecordsTransitionsForTheirDuration) {
    auto window = std::make_shared<Window>();
    auto& content = *window->contentView();
    content.setWantsLayer(true);
    content.setAlphaValue(0.01);
    Transition fade{"fade", "fromTop", 0.6,
                    0,      1,         TimingFunction::controlPoints(0.165f, 0.84f, 0.44f, 1)};
    // The transition is held under its key while it runs.
    content.layer()->addTransition(fade, kTransitionKey);
    EXPECT_TRUE(content.layer()->transitionForKey(kTransitionKey));
    // After 600 ms on the virtual clock the key finds nothing, while the recorded list still keeps
    // the transition.
    advance(600);
    EXPECT_FALSE(content.layer()->transitionForKey(kTransitionKey));
    ASSERT_EQ(content.layer()->recordedTransitions().size(), 1u);
    EXPECT_EQ(content.layer()->recordedTransitions()[0].transition.subtype, "fromTop");
    // The content view sits inside the window's frame view, not at the top of the tree.
    EXPECT_EQ(content.superview(), window->frameView());
    auto child = std::make_shared<View>(Rect::make(0, 0, 5, 5));
    content.addSubview(child);
    EXPECT_EQ(content.subviews().size(), 1u);
    EXPECT_EQ(child->superview().get(), &content);
}

TEST(Window, MouseAndScrollGoToTheFrontWindowThatTakesThem) {
    const testsupport::DesktopScope scope;
    SimulatedDesktop::shared().plugDisplay({});
    auto under = std::make_shared<ClickWindow>(Rect::make(0, 0, 400, 400));
    // This window covers all of under at a higher level but ignores the mouse, so events pass
    // through to under.
    auto overlay = std::make_shared<ClickWindow>(Rect::make(0, 0, 1920, 1080));
    under->orderFrontRegardless();
    overlay->setLevel(WindowLevel::screenSaver);
    overlay->setIgnoresMouseEvents(true);
    overlay->orderFrontRegardless();
    SimulatedDesktop::shared().movePointer({50, 60});
    EXPECT_EQ(SimulatedDesktop::shared().click(), under->windowNumber());
    EXPECT_EQ(SimulatedDesktop::shared().scroll(0, 3), under->windowNumber());
    // under sits at the origin, so the location in it equals the pointer's point.
    EXPECT_EQ(under->downs, (std::vector<Point>{{50, 60}}));
    EXPECT_EQ(under->scrolled, 3);
    EXPECT_TRUE(overlay->downs.empty());
    // The last event delivered, the scroll, is the application's current event.
    EXPECT_EQ(Application::shared().currentEvent()->type, EventType::scrollWheel);
    overlay->orderOut();
    under->orderOut();
}

namespace {

TEST(Window, MouseEventsPassTheMonitorsOfTheRightApplication) {
    using platform::input::EventMonitors;
    const testsupport::DesktopScope scope;
    SimulatedDesktop::shared().plugDisplay({});
    auto window = std::make_shared<ClickWindow>(Rect::make(0, 0, 400, 400));
    window->orderFrontRegardless();
    std::vector<Point> global;
    int local = 0;
    auto& monitors = EventMonitors::shared();
    auto watching =
        monitors.addGlobalMonitor(platform::input::eventMask::leftMouseDown,
                                  [&](const Event& e) { global.push_back(e.locationOnScreen); });
    auto swallowing = monitors.addLocalMonitor(platform::input::eventMask::leftMouseDown,
                                               [&](const Event&) -> std::optional<Event> {
                                                   ++local;
                                                   return std::nullopt;
                                               });

    SimulatedDesktop::shared().movePointer({900, 500}); // outside every window of ours
    SimulatedDesktop::shared().click();
    // A click outside our windows reaches only the global monitor.
    EXPECT_EQ(global, (std::vector<Point>{{900, 500}}));
    EXPECT_EQ(local, 0);

    SimulatedDesktop::shared().movePointer({50, 60});
    SimulatedDesktop::shared().click();
    EXPECT_EQ(local, 1);
    EXPECT_TRUE(window->downs.empty()); // the local monitor swallowed it
    monitors.removeMonitor(swallowing);
    SimulatedDesktop::shared().click();
    EXPECT_EQ(window->downs, (std::vector<Point>{{50, 60}}));
    // Clicks on our own window never reached the global monitor.
    EXPECT_EQ(global.size(), 1u);
    monitors.removeMonitor(watching);
    window->orderOut();
}

} // namespace
