#pragma once

#include "foundation/Dispatch.hpp"
#include "foundation/KelvaraWindow.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/View.hpp"

#include <chrono>
#include <optional>

namespace kelvara {

// The transparent, click-through window of an on-screen display: shown on a screen, kept
// opaque for a while, faded almost to nothing, then closed.
class OSDWindow : public KelvaraWindow {
public:
    OSDWindow(platform::Rect contentRect, uint64_t styleMask)
        : KelvaraWindow(contentRect, styleMask) {}

    // A window around a hosting controller of the view, set up as an on-screen display.
    static std::shared_ptr<OSDWindow> create(platform::ui::View hostedView, bool releaseWhenClosed,
                                             int level, bool allSpaces, bool screenshotsAllowed,
                                             ScreenPtr screen, std::optional<ScreenCorner> corner,
                                             bool allowsMouse);

    // Keeps the window at its placement while its size changes; replaced on every show.
    std::optional<platform::reactive::AnyCancellable> resizeObserver;
    // The pending close after the fade, and the pending fade.
    WorkItemPtr closer;
    WorkItemPtr fader;

    // Places the window, shows it fully opaque and, when `closeAfter` is at least 1 ms,
    // fades it `fadeAfter` ms later over `fadeDuration` seconds and closes it `closeAfter`
    // ms after the fade began. A `closeAfter` below 1 keeps the window up: it also cancels a
    // fade pending from an earlier show.
    virtual void show(std::optional<platform::Point> point = std::nullopt,
                      int64_t closeAfter = 3050, int64_t fadeAfter = 2000,
                      std::optional<double> heightDivisor = std::nullopt,
                      std::optional<double> bottomOffset = std::nullopt, bool centered = false,
                      std::optional<ScreenCorner> corner = std::nullopt,
                      std::optional<double> margin = std::nullopt,
                      std::optional<double> marginHorizontal = std::nullopt,
                      ScreenPtr screen = nullptr, bool animate = false, double fadeDuration = 1.0);
    // Stops both timers and closes the window at once.
    virtual void hide();
    // The placement part of show.
    virtual void position(std::optional<platform::Point> point, std::optional<double> heightDivisor,
                          std::optional<double> bottomOffset, bool centered,
                          std::optional<ScreenCorner> corner, std::optional<double> margin,
                          std::optional<double> marginHorizontal, ScreenPtr screen, bool animate);

    // Observes a notification of this window: throttled (latest kept) or debounced on the
    // main run loop, or delivered at once with neither interval.
    platform::reactive::AnyCancellable observe(const char* name,
                                               std::optional<std::chrono::nanoseconds> throttle,
                                               std::optional<std::chrono::nanoseconds> debounce,
                                               std::function<void()> action);

private:
    void fade(double fadeDuration, int64_t closeAfter);
};

} // namespace kelvara
