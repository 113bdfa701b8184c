#pragma once

#include "platform/appkit/Layer.hpp"
#include "platform/appkit/TrackingArea.hpp"
#include "platform/displays/Geometry.hpp"
#include "platform/input/InputEvent.hpp"
#include "platform/render/Canvas.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::appkit {

class Window;

// The value of a direction in which a view has no size of its own.
inline constexpr double kNoIntrinsicMetric = -1;

// A rectangle of a window's content, with subviews: its geometry, opacity, layer and what was
// asked of it. What a view shows comes from the view layer above, through draw.
class View : public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {}) : frame_(frame) {}
    virtual ~View() = default;

    // Draws the view's content into the canvas in the view's own top-left points, when its
    // window is composited. `backdrop` is what the desktop shows so far, with the view's
    // top-left corner at `backdropOrigin` in it (for effects that blur what lies behind).
    // The plain view draws nothing. Main thread only.
    virtual void draw(render::Canvas& /*canvas*/, const render::Image* /*backdrop*/,
                      Point /*backdropOrigin*/) {}
    // The number of the view's last draw (they count up by one) and what it changed of what
    // it drew the time before, in its own points (none when all of it may have). Nothing for
    // a view that does not count its draws, which the plain view is.
    struct DrawnChange {
        uint64_t draw = 0;
        std::optional<std::vector<Rect>> areas;
    };
    virtual std::optional<DrawnChange> lastDrawnChange() const { return std::nullopt; }
    // The backdrop of the next draw holds the pixels the last draw's held (its caller knows
    // it did not change them), at the same place. The plain view has no use for it.
    virtual void backdropUnchanged() {}

    // The size the view's content wants, with kNoIntrinsicMetric in a direction in which it
    // has none. The plain view has none in either.
    virtual Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }

    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }
    void setFrameOrigin(Point origin) { frame_.origin = origin; }
    Rect bounds() const { return Rect{{0, 0}, frame_.size}; }

    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha) { alpha_ = alpha; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // Turning layer backing on gives the view a layer; turning it off takes it away.
    bool wantsLayer() const { return layer_ != nullptr; }
    void setWantsLayer(bool wants);
    Layer* layer() { return layer_.get(); }
    const Layer* layer() const { return layer_.get(); }

    bool needsDisplay() const { return needsDisplay_; }
    void setNeedsDisplay(bool needs);
    void setNeedsDisplayInRect(const Rect&) { setNeedsDisplay(true); }
    // How many times the view was marked as needing display.
    size_t displayRequests() const { return displayRequests_; }

    // The areas in which the view tracks the pointer, in the order they were added.
    void addTrackingArea(TrackingAreaPtr area) { trackingAreas_.push_back(std::move(area)); }
    void removeTrackingArea(const TrackingAreaPtr& area);
    const std::vector<TrackingAreaPtr>& trackingAreas() const { return trackingAreas_; }

    // The view tree. A view is in a window while it is in that window's tree (under its
    // frame view), shown or not. Whenever a change moves a view into a window, out of it or
    // into another one, it and every view below it are told through viewDidMoveToWindow,
    // the outer ones first.
    void addSubview(std::shared_ptr<View> view);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    std::shared_ptr<Window> window() const;
    // The window the view is now in is window(), null when none. The plain view does nothing.
    virtual void viewDidMoveToWindow() {}

    // Keyboard: a view that accepts first responder can be made its window's first
    // responder, and then receives the key-downs the window is sent. Resigning answers
    // whether the view let go. The plain view accepts nothing and ignores keys.
    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual void keyDown(const input::InputEvent&) {}

    // Pointer: the presses, drags, releases and scroll-wheel events a window does not handle
    // itself, and the pointer's entering and leaving the window, go to its content view, in
    // window coordinates. The plain view ignores them.
    virtual void mouseEvent(const input::InputEvent&) {}

private:
    friend class Window;
    // Takes the view out of its superview without telling anyone.
    void detach();
    // Tells the view and the views below it that their window changed.
    void windowChanged();

    Rect frame_;
    double alpha_ = 1;
    bool hidden_ = false;
    std::unique_ptr<Layer> layer_;
    bool needsDisplay_ = false;
    size_t displayRequests_ = 0;
    std::vector<TrackingAreaPtr> trackingAreas_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
    // Set on a window's frame view alone: the window whose tree this is (it outlives its
    // frame view's place in it and clears this when it goes).
    Window* owner_ = nullptr;
};

using ViewPtr = std::shared_ptr<View>;

} // namespace platform::appkit
