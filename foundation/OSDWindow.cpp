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

std::shared_ptr<OSDWindow> OSDWindow::create(platform::ui::View hostedView,
                                             const OSDWindowOptions& options) {
    auto window = std::make_shared<OSDWindow>(Rect{}, kFactoryStyle);
    window->setContentViewController(
        std::make_shared<platform::ui::HostingController>(std::move(hostedView)));
    window->screenPlacement = options.screen;
    window->screenCorner = options.corner;
    window->setLevel(options.level);
    window->setCollectionBehavior(kOSDBehavior |
                                  (options.allSpaces ? CollectionBehavior::canJoinAllSpaces
                                                     : CollectionBehavior::moveToActiveSpace));
    if (!options.screenshotsAllowed) {
        window->setSharingType(SharingType::none);
    }
    window->setIgnoresMouseEvents(!options.allowsMouse);
    window->makeClearPopover();
    window->setStyleMask(kOSDStyle);
    window->setHidesOnDeactivate(false);
    window->setReleasedWhenClosed(options.releasedWhenClosed);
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

void OSDWindow::show(const OSDShowOptions& options) {
    position(options);
    // Shown again as before (every press of a key), the observer it has places it as a new
    // one would.
    if (!resizeObserver || !(observedOptions_ == options)) {
        std::weak_ptr<OSDWindow> weak = std::static_pointer_cast<OSDWindow>(shared_from_this());
        resizeObserver = observe(didResizeNotification, std::chrono::milliseconds(10), std::nullopt,
                                 [weak, options] {
                                     if (auto self = weak.lock()) {
                                         self->position(options);
                                     }
                                 });
        observedOptions_ = options;
    }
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
    if (options.closeAfter < 1) {
        if (fader) {
            fader->cancel();
        }
        // Asked to stay: a fade pending from an earlier show must not take the window down.
        fader.reset();
        return;
    }
    scheduleFade(options);
}

// A fade still pending with the same duration and close delay moves to its new time (each
// press of a key shows the window again); otherwise a new one replaces it.
void OSDWindow::scheduleFade(const OSDShowOptions& options) {
    auto& executor = platform::runtime::MainExecutor::shared();
    const uint64_t due = deadlineAfter(options.fadeAfter);
    const std::pair<double, int64_t> wanted{options.fadeDuration, options.closeAfter};
    if (fader && fadeTimer_ && !fader->isCancelled() && wanted == pendingFade_) {
        if (auto moved = executor.reschedule(*fadeTimer_, due)) {
            fadeTimer_ = moved;
            return;
        }
    }
    if (fader) {
        fader->cancel();
    }
    std::weak_ptr<OSDWindow> weak = std::static_pointer_cast<OSDWindow>(shared_from_this());
    fader = WorkItem::make([weak, wanted] {
        if (auto self = weak.lock()) {
            self->fade(wanted.first, wanted.second);
        }
    });
    fadeTimer_ = executor.schedule(due, [item = fader] { item->perform(); });
    pendingFade_ = wanted;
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

void OSDWindow::position(const OSDShowOptions& options) {
    const bool animate = options.animate;
    if (options.corner) {
        moveToScreen(options.screen, options.corner, options.margin, options.marginHorizontal,
                     animate);
        return;
    }
    if (options.point) {
        animatedChange(animate, [p = *options.point](WindowTarget& w) { w.setFrameOrigin(p); });
        return;
    }
    const auto target = targetScreen(options.screen);
    if (!target) {
        return;
    }
    const Rect v = target->visibleFrame();
    // Centred across the visible frame with its bottom this far above the frame's; on the
    // window itself, not through the animation proxy.
    auto aboveTheBottom = [&](double offset) {
        setFrameOrigin({v.minX() + v.width() * 0.5 - frame().width() * 0.5, v.minY() + offset});
    };
    if (options.bottomOffset && !options.centered) {
        // Straight to its place, so that showing it again where it is moves nothing.
        aboveTheBottom(*options.bottomOffset);
        return;
    }
    animatedChange(animate, [&](WindowTarget& w) {
        w.setFrameOrigin(v.origin);
        if (options.centered) {
            platform::appkit::Window::center();
        }
        if (options.bottomOffset) {
            aboveTheBottom(*options.bottomOffset);
            return;
        }
        if (options.heightDivisor && *options.heightDivisor == 0) {
            return;
        }
        const double d = options.heightDivisor.value_or(2.2);
        const Rect f = frame();
        setFrame(Rect{{f.minX(), f.minY() - v.height() / d}, f.size}, false);
    });
}

} // namespace kelvara
