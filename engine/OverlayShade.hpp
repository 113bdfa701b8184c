#pragma once

#include "engine/DisplayQueries.hpp"
#include "foundation/Dispatch.hpp"

#include <memory>
#include <optional>

namespace noctavo {

// The overlay way of dimming: a black, click-through window over a display's whole screen
// at the shielding level, 1 % opaque for no darkness and 85 % for the most. The window lives
// in the window-controller store under "shade" and the display ID, so an overlay outlives
// the Display that made it; this object holds the pending update and the pending close.
// Main thread only.
class OverlayShade : public std::enable_shared_from_this<OverlayShade> {
public:
    static std::shared_ptr<OverlayShade> make(DisplayID id);
    OverlayShade(const OverlayShade&) = delete;
    OverlayShade& operator=(const OverlayShade&) = delete;
    ~OverlayShade();

    // Darkens the display by `amount` (0 none, 1 the most), fading when animated; the
    // window closes once the amount falls below 0.01. Without `needed` (or without a screen)
    // the overlay and all pending work go.
    void shade(double amount, bool animated, bool needed);
    // Makes sure an overlay exists (a new one starts almost transparent), then runs the
    // follow-up on the main queue. Without `needed` (or without a screen) the window closes.
    void create(bool needed, kelvara::WorkItemPtr followUp = nullptr);
    // Closes the window now; pending work stays.
    void closeWindow();

    // The brightness that an overlay left on screen for this display stands for.
    static std::optional<float> brightnessLeftOnScreen(DisplayID id);

private:
    explicit OverlayShade(DisplayID id) : id_(id) {}
    void update(const ScreenPtr& screen, bool animated, double amount);
    void cancelPending();

    DisplayID id_;
    kelvara::WorkItemPtr shader_;      // the pending update
    kelvara::WorkItemPtr shadeCloser_; // the pending close after a fade
};

} // namespace noctavo
