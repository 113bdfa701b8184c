/*
 * A window that adds screen placement, animated moves and mouse routing to the platform window. A
 * press goes first to a hosting content view when that view accepts it; contentHasPress_ keeps the
 * choice so the drags and the release of the same press follow it, and otherwise the onMouse
 * callbacks run. Placement picks a screen (given, under the mouse, or main), finds an origin for a
 * corner from the visible frame and margins, and applies it through animate, which runs the change
 * against the window's animator inside an animation group. screenCorner and screenPlacement, kept
 * by moveToScreen, let a resize place the window again.
 */
#include "foundation/KelvaraWindow.hpp"

#include "foundation/AnimationPresets.hpp"
#include "foundation/ScreenQueries.hpp"
#include "foundation/ViewHelpers.hpp"
#include "platform/appkit/AnimationContext.hpp"
#include "platform/ui/HostingView.hpp"

namespace kelvara {

using platform::Point;
using platform::Rect;

namespace {

// Reads the frame from the window itself but sends every change through the window's animator, so
// changes inside an animation group follow its duration and timing.
class AnimatorTarget final : public WindowTarget {
public:
    explicit AnimatorTarget(platform::appkit::Window& window)
        : window_(window), animator_(window.animator()) {}
    Rect frame() const override { return window_.frame(); }
    void setFrame(const Rect& f, bool display) override { animator_.setFrame(f, display); }
    void setFrameOrigin(Point p) override { animator_.setFrameOrigin(p); }
    void setAlphaValue(double a) override { animator_.setAlphaValue(a); }

private:
    platform::appkit::Window& window_;
    platform::appkit::WindowAnimator animator_;
};

} // namespace

KelvaraWindow::KelvaraWindow(Rect contentRect, uint64_t styleMask)
    : platform::appkit::Window(contentRect, styleMask) {}

// Made on first call and kept; shared_from_this needs the window to be owned by a shared pointer
// already.
const platform::appkit::WindowControllerPtr& KelvaraWindow::wc() {
    if (!wc_) {
        wc_ = platform::appkit::WindowController::make(shared_from_this());
    }
    return wc_;
}

// Only a press asks the hosting view; drags and the release reuse its answer. Without a hosting
// content view nothing is routed.
bool KelvaraWindow::routesToContent(const Event& event, bool press) {
    auto hosting = std::dynamic_pointer_cast<platform::ui::HostingView>(contentView());
    if (!hosting) {
        return false;
    }
    if (press) {
        contentHasPress_ = hosting->takesMouseDown(event);
    }
    if (contentHasPress_) {
        hosting->mouseEvent(event);
    }
    return contentHasPress_;
}

void KelvaraWindow::mouseDown(const Event& event) {
    if (ignoresMouseEvents() || routesToContent(event, true)) {
        return;
    }
    if (onMouseDown) {
        onMouseDown(event);
    }
}

void KelvaraWindow::mouseUp(const Event& event) {
    if (ignoresMouseEvents()) {
        return;
    }
    // The release still reaches the content when the press did; the flag is cleared afterwards so
    // the next press decides anew.
    const bool content = routesToContent(event, false);
    contentHasPress_ = false;
    if (!content && onMouseUp) {
        onMouseUp(event);
    }
}

void KelvaraWindow::mouseDragged(const Event& event) {
    if (ignoresMouseEvents() || routesToContent(event, false)) {
        return;
    }
    if (onMouseDrag) {
        onMouseDrag(event);
    }
}

void KelvaraWindow::windowDidResize(const platform::notify::Notification&) {
    // Passing no margins keeps the current ones, so a resize keeps the window at its corner with
    // the same spacing.
    if (screenCorner && screenPlacement.get()) {
        moveToScreen(screenPlacement.get(), screenCorner, std::nullopt, std::nullopt,
                     animateOnResize);
    }
}

bool KelvaraWindow::windowShouldClose(platform::appkit::Window&) {
    // Only a window released on close detaches and drops its controller here; closing is always
    // allowed.
    if (isReleasedWhenClosed()) {
        if (wc_) {
            wc_->setWindow(nullptr);
        }
        wc_.reset();
    }
    return true;
}

// Order of choice: the given screen, the one under the mouse, then the main screen.
ScreenPtr KelvaraWindow::targetScreen(ScreenPtr given) {
    if (given) {
        return given;
    }
    if (auto withMouse = screenWithMouse()) {
        return withMouse;
    }
    return platform::appkit::Screen::main();
}

void KelvaraWindow::animate(platform::appkit::TimingFunctionPtr timing, double duration,
                            bool animate, std::function<void()> completion,
                            const std::function<void(WindowTarget&)>& change) {
    // A change without animation is one of no duration: applied at once, it takes the place
    // of a change in flight, which would otherwise carry on over it.
    platform::appkit::AnimationContext::runAnimationGroup(
        [&](platform::appkit::AnimationContext& context) {
            context.timingFunction = timing;
            context.allowsImplicitAnimation = true;
            context.duration = animate ? duration : 0;
            AnimatorTarget target(*this);
            change(target);
        },
        animate ? std::move(completion) : nullptr);
}

void KelvaraWindow::animatedChange(bool animate, const std::function<void(WindowTarget&)>& change) {
    this->animate(CAMediaTimingFunction::easeOutExpo(), 0.3, animate, nullptr, change);
}

void KelvaraWindow::resizeToScreenHeight(ScreenPtr screen, bool animate) {
    const auto target = targetScreen(std::move(screen));
    if (!target) {
        return;
    }
    const double height = target->visibleFrame().height();
    // Origin and width stay; only the height becomes the visible frame's. Without any screen
    // nothing changes.
    animatedChange(animate, [height](WindowTarget& w) {
        const Rect f = w.frame();
        w.setFrame(Rect{f.origin, {f.width(), height}});
    });
}

void KelvaraWindow::center(ScreenPtr screen, bool animate) {
    const auto target = targetScreen(std::move(screen));
    if (!target) {
        platform::appkit::Window::center();
        return;
    }
    // Standing on the target screen, the window centres there.
    const Point start = frame().origin;
    setFrameOrigin(target->visibleFrame().origin);
    centerInPlace(false);
    // To animate, the centred origin is measured, the window put back where it started, and the
    // move replayed through the animator.
    if (animate) {
        const Point centred = frame().origin;
        setFrameOrigin(start);
        animatedChange(true, [centred](WindowTarget& w) { w.setFrameOrigin(centred); });
    }
}

void KelvaraWindow::centerInPlace(bool animate) {
    const Point start = frame().origin;
    platform::appkit::Window::center();
    if (animate) {
        const Point centred = frame().origin;
        setFrameOrigin(start);
        animatedChange(true, [centred](WindowTarget& w) { w.setFrameOrigin(centred); });
    }
}

// Example: visible frame at (0, 0) of 1440 × 900, window 400 × 300, margin 10 and no horizontal
// margin: bottomRight gives (1440 − 400 − 10, 10) = (1030, 10); top gives y = 900 − 300 − 10 =
// 590. The centre has no origin here, so the caller centres.
std::optional<Point> KelvaraWindow::originAt(ScreenCorner corner, const Rect& v) const {
    const double fw = frame().width(), fh = frame().height();
    const double m = margin;
    const double hm = marginHorizontal.value_or(margin);
    const double left = v.minX() + hm, right = v.minX() + v.width() - fw - hm;
    const double bottom = v.minY() + m, top = v.minY() + v.height() - fh - m;
    const double middleX = v.minX() + (v.width() - fw) / 2;
    const double middleY = v.minY() + (v.height() - fh) / 2;
    switch (corner) {
    case ScreenCorner::bottomLeft:
        return Point{left, bottom};
    case ScreenCorner::bottomRight:
        return Point{right, bottom};
    case ScreenCorner::topLeft:
        return Point{left, top};
    case ScreenCorner::topRight:
        return Point{right, top};
    case ScreenCorner::top:
        return Point{middleX, top};
    case ScreenCorner::bottom:
        return Point{middleX, bottom};
    case ScreenCorner::left:
        return Point{left, middleY};
    case ScreenCorner::right:
        return Point{right, middleY};
    case ScreenCorner::center:
        return std::nullopt;
    }
    return std::nullopt;
}

void KelvaraWindow::moveToScreen(ScreenPtr screen, std::optional<ScreenCorner> corner,
                                 std::optional<double> newMargin,
                                 std::optional<double> newMarginHorizontal, bool animate) {
    const auto target = targetScreen(screen);
    if (!target) {
        return;
    }
    const Rect visible = target->visibleFrame();
    // Margins change only when given; the screen is remembered only when given, not when picked
    // from the mouse.
    if (newMargin) {
        margin = *newMargin;
    }
    if (newMarginHorizontal) {
        marginHorizontal = newMarginHorizontal;
    }
    if (screen) {
        screenPlacement = screen;
    }
    if (!corner) {
        // Without a corner the window goes to the visible frame's origin with no margin, and the
        // stored corner is kept.
        animatedChange(animate, [visible](WindowTarget& w) { w.setFrameOrigin(visible.origin); });
        return;
    }
    // Stored before placing, so later resizes reuse this corner.
    screenCorner = corner;
    if (auto origin = originAt(*corner, visible)) {
        animatedChange(animate, [origin](WindowTarget& w) { w.setFrameOrigin(*origin); });
        return;
    }
    // The centre: the platform's centring, where the window is.
    centerInPlace(animate);
}

void KelvaraWindow::makeClearPopover() {
    namespace AccessibilityRole = platform::appkit::AccessibilityRole;
    using platform::appkit::Color;
    setAccessibilityRole(AccessibilityRole::popover);
    setAccessibilitySubrole(AccessibilityRole::unknownSubrole);
    setBackgroundColor(Color::clear());
    // Only a content view present now is cleared; one set later keeps its own background.
    if (contentView()) {
        setBg(contentView(), Color::clear());
    }
    setOpaque(false);
    setHasShadow(false);
}

void KelvaraWindow::forceClose() {
    // Creates a controller when none exists yet, then closes through it and detaches it before
    // closing the window itself.
    const auto controller = wc();
    controller->close();
    controller->setWindow(nullptr);
    close();
}

} // namespace kelvara
