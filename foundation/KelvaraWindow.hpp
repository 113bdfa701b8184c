#pragma once

#include "foundation/Atomic.hpp"
#include "foundation/ScreenCorner.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/appkit/TimingFunction.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/appkit/WindowController.hpp"
#include "platform/appkit/WindowDelegate.hpp"
#include "platform/reactive/Published.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kelvara {

using ScreenPtr = std::shared_ptr<platform::appkit::Screen>;

// What a window change may set: on the window itself, or on its animation proxy.
class WindowTarget {
public:
    virtual ~WindowTarget() = default;
    virtual platform::Rect frame() const = 0;
    virtual void setFrame(const platform::Rect& frame, bool display = true) = 0;
    virtual void setFrameOrigin(platform::Point origin) = 0;
    virtual void setAlphaValue(double alpha) = 0;
};

// The base of the library's borderless windows: mouse callbacks, placement at one of nine
// screen corners with margins (kept when the window is resized), centring and full-height
// resizing on a chosen screen, animated moves, and a window controller made on first use.
//
// Centring follows one rule, the platform's: a window is centred horizontally in the visible
// frame of the screen that holds the largest part of it (the main screen when none does),
// and raised a sixth of the free height above the middle, so twice as much free height lies
// below it as above it. `center(screen)` first moves
// the window to the target screen's visible-frame origin, so that it centres there.
//
// Coordinates are the desktop's bottom-left global ones. Main thread only. Windows are made
// with std::make_shared (subclasses offer factories).
class KelvaraWindow : public platform::appkit::Window, public platform::appkit::WindowDelegate {
public:
    using Event = platform::appkit::Event;
    using MouseCallback = std::function<void(const Event&)>;

    KelvaraWindow(platform::Rect contentRect, uint64_t styleMask);

    MouseCallback onMouseUp;
    MouseCallback onMouseDown;
    MouseCallback onMouseDrag;
    bool allowToBecomeKey = false;
    bool closed = true;
    bool animateOnResize = false;
    platform::reactive::Published<ScreenPtr> screenPlacement{nullptr};
    std::optional<ScreenCorner> screenCorner;
    double margin = 0;
    std::optional<double> marginHorizontal;
    Atomic<bool> inAnim{false};

    // The controller whose window this is, made on first read; writing replaces it.
    const platform::appkit::WindowControllerPtr& wc();
    void setWc(platform::appkit::WindowControllerPtr controller) { wc_ = std::move(controller); }

    bool canBecomeKeyWindow() const override { return allowToBecomeKey; }
    // Mouse events go to the hosted views they land on (buttons, gestures); the rest reach
    // the callbacks. Scroll-wheel events go to the hosted views (their scroll views). A
    // window that ignores mouse events does nothing with them.
    void mouseDown(const Event& event) override;
    void mouseUp(const Event& event) override;
    void mouseDragged(const Event& event) override;

    void windowDidBecomeKey(const platform::notify::Notification&) override { closed = false; }
    void windowDidBecomeMain(const platform::notify::Notification&) override { closed = false; }
    void windowWillClose(const platform::notify::Notification&) override { closed = true; }
    void windowDidResize(const platform::notify::Notification&) override;
    bool windowShouldClose(platform::appkit::Window& window) override;

    virtual void resizeToScreenHeight(ScreenPtr screen, bool animate);
    using platform::appkit::Window::center;
    virtual void center(ScreenPtr screen, bool animate);
    virtual void moveToScreen(ScreenPtr screen, std::optional<ScreenCorner> corner,
                              std::optional<double> margin, std::optional<double> marginHorizontal,
                              bool animate);
    virtual void forceClose();
    // A borderless popover with nothing of its own to draw: clear window and content view,
    // not opaque, no shadow, announced as a popover.
    void makeClearPopover();
    // Applies the change to the animation proxy in one animation group; without animation,
    // in one of no duration, which applies it at once, ends a change of the same property in
    // flight, and never runs the completion.
    void animate(platform::appkit::TimingFunctionPtr timing, double duration, bool animate,
                 std::function<void()> completion,
                 const std::function<void(WindowTarget&)>& change);

    // The screen given; else the one with the mouse; else the main screen; else none.
    static ScreenPtr targetScreen(ScreenPtr given);
    // The window's animated change: 0.3 s on the ease-out-expo curve, or at once.
    void animatedChange(bool animate, const std::function<void(WindowTarget&)>& change);
    // The platform's centring, on the screen the window is on; animated when asked.
    void centerInPlace(bool animate);
    // The origin at the corner of the visible frame, for the window's size and the stored
    // margins; absent for the centre (which the platform's centring places).
    std::optional<platform::Point> originAt(ScreenCorner corner,
                                            const platform::Rect& visible) const;

private:
    bool routesToContent(const Event& event, bool press);

    platform::appkit::WindowControllerPtr wc_;
    bool contentHasPress_ = false;
};

} // namespace kelvara
