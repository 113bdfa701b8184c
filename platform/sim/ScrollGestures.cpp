/*
 * Builds scroll input and hands it to the simulated desktop's scrollEvent, either at once or on
 * the main executor's timers. A wheel turn becomes one plain one-line event per click, with the
 * sideways clicks first; turnWheel delivers them one interval apart through a Turn that schedules
 * its own next click. A trackpad swipe is scheduled up front as a phased sequence and then an
 * optional momentum glide, all on one running time offset that also places the finished callback.
 */
#include "platform/sim/ScrollGestures.hpp"

#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::sim {

namespace {

using input::EventPhase;

// Plain deltas of a precise gesture are a tenth of its points.
constexpr double kPointsPerLine = 10;

appkit::Event preciseEvent(double dx, double dy, bool inverted) {
    appkit::Event event;
    event.scrollingDeltaX = dx;
    event.scrollingDeltaY = dy;
    // Example: 30 points give a plain delta of 3.
    event.deltaX = dx / kPointsPerLine;
    event.deltaY = dy / kPointsPerLine;
    event.hasPreciseScrollingDeltas = true;
    event.isDirectionInvertedFromDevice = inverted;
    return event;
}

void deliverAfter(std::chrono::milliseconds delay, appkit::Event event) {
    runtime::MainExecutor::shared().scheduleAfter(
        delay, [event] { SimulatedDesktop::shared().scrollEvent(event); });
}

// Index 0 is began, index == count is ended and anything between is changed; callers pass count +
// 1 indices, so the last event closes the phase.
EventPhase phaseOf(int index, int count) {
    return index == 0       ? EventPhase::began
           : index == count ? EventPhase::ended
                            : EventPhase::changed;
}

// One click of the wheel: a plain event of one line.
appkit::Event wheelEvent(double dx, double dy, bool inverted) {
    appkit::Event event;
    event.scrollingDeltaX = event.deltaX = dx;
    event.scrollingDeltaY = event.deltaY = dy;
    event.isDirectionInvertedFromDevice = inverted;
    return event;
}

// The clicks of a turn in order, sideways ones first.
std::vector<appkit::Event> wheelEvents(int clicksX, int clicksY, bool inverted) {
    std::vector<appkit::Event> events;
    for (int i = 0; i < std::abs(clicksX); ++i) {
        events.push_back(wheelEvent(clicksX > 0 ? 1 : -1, 0, inverted));
    }
    for (int i = 0; i < std::abs(clicksY); ++i) {
        events.push_back(wheelEvent(0, clicksY > 0 ? 1 : -1, inverted));
    }
    return events;
}

} // namespace

void wheelClicks(int clicksX, int clicksY, bool inverted) {
    for (const auto& event : wheelEvents(clicksX, clicksY, inverted)) {
        SimulatedDesktop::shared().scrollEvent(event);
    }
}

void turnWheel(int clicksX, int clicksY, bool inverted, std::function<void()> finished,
               std::chrono::milliseconds interval) {
    // The clicks still to come; each click schedules the next, so a long turn keeps one
    // timer waiting at a time.
    struct Turn {
        std::vector<appkit::Event> clicks;
        size_t next = 0;
        std::chrono::milliseconds interval;
        std::function<void()> finished;

        static void click(const std::shared_ptr<Turn>& turn) {
            // With no clicks left the turn ends, so a turn of zero clicks runs finished
            // synchronously inside turnWheel.
            if (turn->next == turn->clicks.size()) {
                if (turn->finished)
                    turn->finished();
                return;
            }
            SimulatedDesktop::shared().scrollEvent(turn->clicks[turn->next++]);
            // The lambda holds the shared_ptr, which keeps the Turn alive while a click is
            // pending.
            runtime::MainExecutor::shared().scheduleAfter(turn->interval, [turn] { click(turn); });
        }
    };
    Turn::click(std::make_shared<Turn>(
        Turn{wheelEvents(clicksX, clicksY, inverted), 0, interval, std::move(finished)}));
}

void trackpadSwipe(const TrackpadSwipe& swipe, std::function<void()> finished) {
    // The clamp keeps zero or negative steps from dividing by zero; the whole delta then goes into
    // one event.
    const int steps = std::max(1, swipe.steps);
    const double stepX = swipe.deltaX / steps;
    const double stepY = swipe.deltaY / steps;
    auto at = std::chrono::milliseconds(0);
    // This makes steps + 1 events. Example: deltaY 40, steps 4 and interval 16 ms give 10 points
    // at 0, 16, 32 and 48 ms and the ended event at 64 ms; at leaves the loop at 80 ms.
    for (int i = 0; i <= steps; ++i, at += swipe.interval) {
        const bool moving = i < steps;
        auto event = preciseEvent(moving ? stepX : 0, moving ? stepY : 0, swipe.inverted);
        event.phase = phaseOf(i, steps);
        deliverAfter(at, event);
    }
    // The glide halves its movement at every step and ends without movement.
    const int glide = std::max(0, swipe.momentumSteps);
    double factor = 0.5;
    // Continuing the example with 3 momentum steps: 5, 2.5 and 1.25 points at 80, 96 and 112 ms,
    // then momentum ended at 128 ms. Only momentumPhase is set here.
    for (int i = 0; glide > 0 && i <= glide; ++i, at += swipe.interval, factor *= 0.5) {
        const bool moving = i < glide;
        auto event =
            preciseEvent(moving ? stepX * factor : 0, moving ? stepY * factor : 0, swipe.inverted);
        event.momentumPhase = phaseOf(i, glide);
        deliverAfter(at, event);
    }
    if (finished) {
        // at is one interval past the last event: 144 ms in the example, or 80 ms without a glide.
        runtime::MainExecutor::shared().scheduleAfter(at, std::move(finished));
    }
}

} // namespace platform::sim
