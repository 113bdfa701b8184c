/*
 * Checks simulated scrolling and the application's current-event publisher. The fixture plugs a
 * display, puts a 400 x 400 window in front and moves the pointer to (50, 60) inside it. It
 * records every value the publisher announces, starting with the value it replays at subscription.
 * Wheel clicks, trackpad swipes with their phases and glide on the virtual clock, and the
 * console's scroll command driven by a scripted console are checked through those announcements.
 */
#include "platform/sim/ScrollGestures.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/platform/sim/ScriptedConsole.hpp"
#include "tests/support/DesktopScope.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;
using input::EventPhase;
using sim::SimulatedDesktop;

namespace {

// A window under the pointer and every current event the application announced.
class ScrollGestures : public ::testing::Test {
protected:
    void SetUp() override {
        SimulatedDesktop::shared().plugDisplay({});
        window = std::make_shared<appkit::Window>(Rect::make(0, 0, 400, 400));
        window->orderFrontRegardless();
        SimulatedDesktop::shared().movePointer({50, 60});
        token = appkit::Application::shared().currentEventPublisher().sink(
            [this](const std::optional<appkit::Event>& e) { seen.push_back(e); });
    }
    // The scroll events announced since the subscription (its first value came before).
    std::vector<appkit::Event> scrolls() const {
        std::vector<appkit::Event> out;
        // Starts at 1 to skip the value replayed at subscription.
        for (size_t i = 1; i < seen.size(); ++i) {
            if (seen[i] && seen[i]->type == appkit::EventType::scrollWheel) {
                out.push_back(*seen[i]);
            }
        }
        return out;
    }

    void TearDown() override { window->orderOut(); }

    const testsupport::DesktopScope scope;
    std::shared_ptr<appkit::Window> window;
    std::vector<std::optional<appkit::Event>> seen;
    reactive::AnyCancellable token;
};

TEST_F(ScrollGestures, TheCurrentEventIsAnnouncedWithItsValueAtSubscriptionFirst) {
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].has_value(), appkit::Application::shared().currentEvent().has_value())
        << "the event current at the subscription, none before the process's first";
    // A click announces two events, the last of them the button going up.
    SimulatedDesktop::shared().click();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2]->type, appkit::EventType::leftMouseUp);
    std::vector<std::optional<appkit::Event>> late;
    // A late subscriber first gets the event that is current now, the button going up.
    auto lateToken = appkit::Application::shared().currentEventPublisher().sink(
        [&](const std::optional<appkit::Event>& e) { late.push_back(e); });
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0]->type, appkit::EventType::leftMouseUp);
}

TEST_F(ScrollGestures, AnEventIsCurrentOnceAndBeforeTheApplicationsMonitorsSeeIt) {
    std::vector<appkit::EventType> currentInMonitor;
    auto& monitors = input::EventMonitors::shared();
    const auto token = monitors.addLocalMonitor(
        input::eventMask::any, [&](const input::InputEvent& e) -> std::optional<input::InputEvent> {
            currentInMonitor.push_back(appkit::Application::shared().currentEvent()->type);
            return e;
        });
    // Moving the pointer announces nothing by itself; only the mouse event that follows it does,
    // so three values are seen in all.
    SimulatedDesktop::shared().scroll(0, 1);
    SimulatedDesktop::shared().movePointer({60, 60});
    SimulatedDesktop::shared().mouseEvent(appkit::EventType::mouseMoved);
    monitors.removeMonitor(token);
    EXPECT_EQ(currentInMonitor, (std::vector<appkit::EventType>{appkit::EventType::scrollWheel,
                                                                appkit::EventType::mouseMoved}))
        << "a hover that reads the current event sees the move, not the scroll before it";
    ASSERT_EQ(seen.size(), 3u) << "each announced once";
    EXPECT_EQ(seen[2]->type, appkit::EventType::mouseMoved);
}

TEST_F(ScrollGestures, WheelClicksArePlainOneLineEventsWithoutPhases) {
    // A count of three yields three separate one-line events of -1 each, and then two sideways
    // events of +1.
    sim::wheelClicks(0, -3);
    sim::wheelClicks(2, 0);
    const auto events = scrolls();
    ASSERT_EQ(events.size(), 5u);
    for (size_t i = 0; i < events.size(); ++i) {
        const bool vertical = i < 3;
        EXPECT_EQ(events[i].scrollingDeltaY, vertical ? -1 : 0) << i;
        EXPECT_EQ(events[i].deltaY, vertical ? -1 : 0) << i;
        EXPECT_EQ(events[i].scrollingDeltaX, vertical ? 0 : 1) << i;
        EXPECT_EQ(events[i].deltaX, vertical ? 0 : 1) << i;
        EXPECT_FALSE(events[i].hasPreciseScrollingDeltas);
        EXPECT_EQ(events[i].phase, EventPhase::none);
        EXPECT_EQ(events[i].momentumPhase, EventPhase::none);
        EXPECT_EQ(events[i].windowNumber, window->windowNumber());
    }
}

TEST_F(ScrollGestures, ASwipeRunsItsPhasesThenItsGlideOnTheClock) {
    // 40 over 4 steps gives 10 per step, then an end with 0. The glide's first step of 5 is half
    // the last step, its second of 2.5 half again, then the glide ends. Line deltas are a tenth of
    // the precise ones.
    sim::trackpadSwipe({.deltaX = 0,
                        .deltaY = 40,
                        .steps = 4,
                        .momentumSteps = 2,
                        .interval = 10ms,
                        .inverted = true});
    runtime::ExecutorDriver::shared().runUntilIdle();
    ASSERT_EQ(scrolls().size(), 1u) << "the first event comes at once, the rest later";
    // Events fall 10 ms apart, so after 35 ms the ones at 10, 20 and 30 ms have come on top of the
    // first.
    runtime::ExecutorDriver::shared().advance(35ms);
    EXPECT_EQ(scrolls().size(), 4u);
    runtime::ExecutorDriver::shared().advance(100ms);
    const auto events = scrolls();
    struct Expected {
        EventPhase phase, momentum;
        double dy;
    };
    const std::vector<Expected> expected{
        {EventPhase::began, EventPhase::none, 10},    {EventPhase::changed, EventPhase::none, 10},
        {EventPhase::changed, EventPhase::none, 10},  {EventPhase::changed, EventPhase::none, 10},
        {EventPhase::ended, EventPhase::none, 0},     {EventPhase::none, EventPhase::began, 5},
        {EventPhase::none, EventPhase::changed, 2.5}, {EventPhase::none, EventPhase::ended, 0},
    };
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].phase, expected[i].phase) << i;
        EXPECT_EQ(events[i].momentumPhase, expected[i].momentum) << i;
        EXPECT_EQ(events[i].scrollingDeltaY, expected[i].dy) << i;
        EXPECT_EQ(events[i].deltaY, expected[i].dy / 10) << i;
        EXPECT_EQ(events[i].scrollingDeltaX, 0) << i;
        EXPECT_TRUE(events[i].hasPreciseScrollingDeltas);
        EXPECT_TRUE(events[i].isDirectionInvertedFromDevice);
        EXPECT_NEAR(events[i].timestamp - events[0].timestamp, 0.01 * static_cast<double>(i), 1e-9)
            << i;
    }
}

TEST_F(ScrollGestures, TheConsoleTurnsTheWheelAClickAtATime) {
    std::vector<uint64_t> times;
    // dropFirst skips the replayed value, so only events announced during the script are timed.
    auto timing = appkit::Application::shared().currentEventPublisher().dropFirst().sink(
        [&times](const std::optional<appkit::Event>& e) {
            if (e && e->type == appkit::EventType::scrollWheel) {
                times.push_back(runtime::MainExecutor::shared().now());
            }
        });
    ScriptedConsole scripted;
    const std::string printed =
        scripted.run("scroll 2\nscroll -1 dx=1 inverted\npointer 300 300\nscroll 1.5\n"
                     "scroll 5000\n");
    EXPECT_EQ(printed, "scroll: DY must be a whole number from -1000 to 1000 (got 1.5)\n"
                       "scroll: DY must be a whole number from -1000 to 1000 (got 5000)\n");
    const auto events = scrolls();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].scrollingDeltaY, 1);
    EXPECT_FALSE(events[0].isDirectionInvertedFromDevice);
    EXPECT_EQ(events[2].scrollingDeltaX, 1) << "the sideways click first";
    EXPECT_EQ(events[3].scrollingDeltaY, -1);
    EXPECT_TRUE(events[3].isDirectionInvertedFromDevice);
    for (const auto& e : events) {
        EXPECT_EQ(e.locationOnScreen, (Point{50, 60})) << "all before the pointer moved";
    }
    ASSERT_EQ(times.size(), 4u);
    for (size_t i = 1; i < times.size(); ++i) {
        // Times are in nanoseconds on the virtual clock, so 20'000'000 is 20 ms.
        EXPECT_GE(times[i] - times[i - 1], uint64_t{20'000'000})
            << "more than a slider's 20 ms apart, as a hand turns it";
    }
}

TEST_F(ScrollGestures, TheConsoleSwipesAndTheNextLineWaitsForTheGlide) {
    ScriptedConsole scripted;
    // A swipe line prints nothing, and the pointer line waits until the glide is over.
    const std::string printed = scripted.run("scroll -30 swipe\npointer 300 300\n");
    EXPECT_EQ(printed.find("scroll"), std::string::npos) << printed;
    const auto events = scrolls();
    ASSERT_EQ(events.size(), 9u) << "4 steps and their end, 3 glides and theirs";
    EXPECT_EQ(events.front().phase, EventPhase::began);
    // -30 over 4 steps is -7.5 a step.
    EXPECT_EQ(events.front().scrollingDeltaY, -7.5);
    EXPECT_EQ(events.back().momentumPhase, EventPhase::ended);
    for (const auto& e : events) {
        EXPECT_EQ(e.locationOnScreen, (Point{50, 60})) << "all before the pointer moved";
    }
}

} // namespace
