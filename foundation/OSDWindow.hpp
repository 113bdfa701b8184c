#pragma once

#include "foundation/Dispatch.hpp"
#include "foundation/KelvaraWindow.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/View.hpp"

#include <chrono>
#include <optional>
#include <utility>

namespace kelvara {

// How an on-screen-display window is made.
struct OSDWindowOptions {
    bool releasedWhenClosed = true;
    int level = 0;
    bool allSpaces = true;          // present on every space
    bool screenshotsAllowed = true; // capturable by screenshots
    ScreenPtr screen{};             // where the window is placed; none: the mouse's screen
    std::optional<ScreenCorner> corner{};
    bool allowsMouse = false;
};

// Where and for how long `OSDWindow::show` shows the window.
struct OSDShowOptions {
    std::optional<platform::Point> point{}; // the window's origin, unless a corner is given
    int64_t closeAfter = 3050;              // ms after the fade began; below 1: stay up
    int64_t fadeAfter = 2000;               // ms after the show
    // Without a point or a corner: the window sits this fraction of the visible height below
    // the visible frame's origin (2.2 when absent, 0 for none)...
    std::optional<double> heightDivisor{};
    // ...or, when given, is centred horizontally with its bottom this far above the frame's.
    std::optional<double> bottomOffset{};
    bool centered = false; // centre by the platform's rule first
    std::optional<ScreenCorner> corner{};
    std::optional<double> margin{};
    std::optional<double> marginHorizontal{};
    ScreenPtr screen{}; // none: the mouse's screen, else the main screen
    bool animate = false;
    double fadeDuration = 1.0; // seconds

    bool operator==(const OSDShowOptions&) const = default;
};

// The transparent, click-through window of an on-screen display: shown on a screen, kept
// opaque for a while, faded almost to nothing, then closed.
class OSDWindow : public KelvaraWindow {
public:
    OSDWindow(platform::Rect contentRect, uint64_t styleMask)
        : KelvaraWindow(contentRect, styleMask) {}

    // A window around a hosting controller of the view, set up as an on-screen display.
    static std::shared_ptr<OSDWindow> create(platform::ui::View hostedView,
                                             const OSDWindowOptions& options);

    // Keeps the window at its placement while its size changes; made anew by a show whose
    // options differ from the ones it places by.
    std::optional<platform::reactive::AnyCancellable> resizeObserver;
    // The pending close after the fade, and the pending fade.
    WorkItemPtr closer;
    WorkItemPtr fader;

    // Places the window, shows it fully opaque and, when `closeAfter` is at least 1 ms,
    // fades it `fadeAfter` ms later over `fadeDuration` seconds and closes it `closeAfter`
    // ms after the fade began. A `closeAfter` below 1 keeps the window up: it also cancels a
    // fade pending from an earlier show.
    virtual void show(const OSDShowOptions& options = {});
    // Stops both timers and closes the window at once.
    virtual void hide();
    // The placement part of show.
    virtual void position(const OSDShowOptions& options);

    // Observes a notification of this window: throttled (latest kept) or debounced on the
    // main run loop, or delivered at once with neither interval.
    platform::reactive::AnyCancellable observe(const char* name,
                                               std::optional<std::chrono::nanoseconds> throttle,
                                               std::optional<std::chrono::nanoseconds> debounce,
                                               std::function<void()> action);

private:
    void fade(double fadeDuration, int64_t closeAfter);
    void scheduleFade(const OSDShowOptions& options);

    OSDShowOptions observedOptions_; // what `resizeObserver` places by
    // The executor's timer that performs `fader`, and the fade it runs.
    std::optional<platform::runtime::MainExecutor::TimerId> fadeTimer_;
    std::pair<double, int64_t> pendingFade_{}; // duration, close delay
};

} // namespace kelvara
