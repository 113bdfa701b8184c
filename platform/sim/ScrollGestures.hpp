#pragma once

#include <chrono>
#include <functional>

namespace platform::sim {

// Scroll input at the pointer, as a mouse wheel and a trackpad produce it.

// Turns the wheel by whole clicks (negative: the other way), one plain event per click of
// one line each, delivered at once. With `inverted` (natural scrolling) each event says its
// direction is turned around from the device's.
void wheelClicks(int clicksX, int clicksY, bool inverted = false);

// Turns the wheel as a hand does: the first click now, then one every `interval` (sideways
// clicks first), the same events as `wheelClicks`; `finished` runs an `interval` after the
// last, so whoever takes at most one wheel event in a shorter time has taken them all.
void turnWheel(int clicksX, int clicksY, bool inverted, std::function<void()> finished,
               std::chrono::milliseconds interval = std::chrono::milliseconds{25});

// A two-finger swipe on the trackpad of `deltaX` by `deltaY` points in all, spread evenly
// over `steps` events one `interval` apart: phase began, then changed, then ended without
// movement; then the glide after the fingers lift, `momentumSteps` events of shrinking
// deltas with momentum phase began, changed... and ended. With `inverted` (natural
// scrolling) each event says its direction is turned around from the device's. The
// events are scheduled on the main run loop from now on; `finished` runs after the last.
struct TrackpadSwipe {
    double deltaX = 0;
    double deltaY = 0;
    int steps = 4;
    int momentumSteps = 3;
    std::chrono::milliseconds interval{16};
    bool inverted = false;
};
void trackpadSwipe(const TrackpadSwipe& swipe, std::function<void()> finished = {});

} // namespace platform::sim
