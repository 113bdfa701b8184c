#include "foundation/OSDWindow.hpp"

#include "foundation/ViewHelpers.hpp"
#include "platform/appkit/AnimationContext.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/HostingView.hpp"

namespace kelvara {

using namespace platform::appkit;
using platform::Point;
using platform::Rect;

namespace {

// The factory's window around a content view controller: titled, closable, miniaturizable
// and resizable until the caller sets its own style.
constexpr uint64_t kFactoryStyle =
    StyleMask::titled | StyleMask::closable | StyleMask::miniaturizable | StyleMask::resizable;
constexpr uint64_t kOSDStyle =
    StyleMask::fullSizeContentView | StyleMask::nonactivatingPanel | StyleMask::utilityWindow;
constexpr uint64_t kOSDBehavior = CollectionBehavior::stationary |
                                  CollectionBehavior::ignoresCycle |
                                  CollectionBehavior::fullScreenDisallowsTiling;

} // namespace

std::shared_ptr<OSDWindow> OSDWindow::create(platform::ui::View hostedView, bool releaseWhenClosed,
                                             int level, bool allSpaces, bool screenshotsAllowed,
                                             ScreenPtr screen, std::optional<ScreenCorner> corner,
                                             bool allowsMouse) {
    auto window = std::make_shared<OSDWindow>(Rect{}, kFactoryStyle);
    window->setContentViewController(
        std::make_shared<platform::ui::HostingController>(std::move(hostedView)));
    window->screenPlacement = std::move(screen);
    window->screenCorner = corner;
    window->setLevel(level);
    window->setCollectionBehavior(
        kOSDBehavior |
        (allSpaces ? CollectionBehavior::canJoinAllSpaces : CollectionBehavior::moveToActiveSpace));
    if (!screenshotsAllowed) {
        window->setSharingType(SharingType::none);
    }
    window->setIgnoresMouseEvents(!allowsMouse);
    window->makeClearPopover();
    window->setStyleMask(kOSDStyle);
    window->setHidesOnDeactivate(false);
    window->setReleasedWhenClosed(releaseWhenClosed);
    window->setMovableByWindowBackground(false);
    window->setBecomesKeyOnlyIfNeeded(true);
    window->setDelegate(std::weak_ptr<WindowDelegate>(window));
    return window;
}

platform::reactive::AnyCancellable
OSDWindow::observe(const char* name, std::optional<std::chrono::nanoseconds> throttle,
                   std::optional<std::chrono::nanoseconds> debounce, std::function<void()> action) {
    auto publisher = platform::notify::NotificationCenter::defaultCenter().publisher(name, this);
    if (throttle) {
        publisher = publisher.throttle(*throttle);
    } else if (debounce) {
        publisher = publisher.debounce(*debounce);
    }
    return publisher.sink([action = std::move(action)](const auto&) { action(); });
}

void OSDWindow::show(std::optional<Point> point, int64_t closeAfter, int64_t fadeAfter,
                     std::optional<double> heightDivisor, std::optional<double> bottomOffset,
                     bool centered, std::optional<ScreenCorner> corner,
                     std::optional<double> margin, std::optional<double> marginHorizontal,
                     ScreenPtr screen, bool animate, double fadeDuration) {
    position(point, heightDivisor, bottomOffset, centered, corner, margin, marginHorizontal, screen,
             animate);
    std::weak_ptr<OSDWindow> weak = std::static_pointer_cast<OSDWindow>(shared_from_this());
    resizeObserver =
        observe(didResizeNotification, std::chrono::milliseconds(10), std::nullopt,
                [weak, point, heightDivisor, bottomOffset, centered, corner, margin,
                 marginHorizontal, screen, animate] {
                    if (auto self = weak.lock()) {
                        self->position(point, heightDivisor, bottomOffset, centered, corner, margin,
                                       marginHorizontal, screen, animate);
                    }
                });
    setAlphaValue(1);
    // A window hidden before shows again: hiding left its frame view transparent.
    if (frameView()) {
        frameView()->setAlphaValue(1);
    }
    wc()->showWindow();
    if (canBecomeKeyWindow()) {
        makeKeyAndOrderFront();
    }
    orderFrontRegardless();
    if (closer) {
        closer->cancel();
    }
    if (fader) {
        fader->cancel();
    }
    if (closeAfter < 1) {
        // Asked to stay: a fade pending from an earlier show must not take the window down.
        fader.reset();
        return;
    }
    fader = mainAsyncAfter(fadeAfter, [weak, fadeDuration, closeAfter] {
        if (auto self = weak.lock()) {
            self->fade(fadeDuration, closeAfter);
        }
    });
}

void OSDWindow::fade(double fadeDuration, int64_t closeAfter) {
    if (!isVisible()) {
        return;
    }
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.duration = fadeDuration;
        animator().setAlphaValue(0.01);
    });
    if (closer) {
        closer->cancel();
    }
    std::weak_ptr<OSDWindow> weak = std::static_pointer_cast<OSDWindow>(shared_from_this());
    closer = mainAsyncAfter(closeAfter, [weak] {
        if (auto self = weak.lock()) {
            self->close();
        }
    });
}

void OSDWindow::hide() {
    if (fader) {
        fader->cancel();
        fader.reset();
    }
    if (closer) {
        closer->cancel();
        closer.reset();
    }
    if (auto content = contentView()) {
        if (auto frame = content->superview()) {
            frame->setAlphaValue(0);
        }
    }
    close();
    if (auto controller = windowController()) {
        controller->close();
    }
}

void OSDWindow::position(std::optional<Point> point, std::optional<double> heightDivisor,
                         std::optional<double> bottomOffset, bool centered,
                         std::optional<ScreenCorner> corner, std::optional<double> margin,
                         std::optional<double> marginHorizontal, ScreenPtr screen, bool animate) {
    if (corner) {
        moveToScreen(screen, corner, margin, marginHorizontal, animate);
        return;
    }
    if (point) {
        animatedChange(animate, [p = *point](WindowTarget& w) { w.setFrameOrigin(p); });
        return;
    }
    const auto target = targetScreen(screen);
    if (!target) {
        return;
    }
    const Rect v = target->visibleFrame();
    animatedChange(animate, [&](WindowTarget& w) {
        w.setFrameOrigin(v.origin);
        if (centered) {
            platform::appkit::Window::center();
        }
        if (bottomOffset) {
            // On the window itself, not through the animation proxy.
            setFrameOrigin(
                {v.minX() + v.width() * 0.5 - frame().width() * 0.5, v.minY() + *bottomOffset});
            return;
        }
        if (heightDivisor && *heightDivisor == 0) {
            return;
        }
        const double d = heightDivisor.value_or(2.2);
        const Rect f = frame();
        setFrame(Rect{{f.minX(), f.minY() - v.height() / d}, f.size}, false);
    });
}

} // namespace kelvara
