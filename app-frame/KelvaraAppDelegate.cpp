/*
 * Runs the base launch of a menu-bar application: it records the current delegate, counts
 * launches, installs crash restart when asked to, builds the status-bar controller, wires screen
 * and appearance observers and starts the hotkey manager. Later, activation, the special hotkey,
 * the first-launch timer and the responder action all act on the status-bar controller. Each of
 * them does nothing when no controller was made because no content view was set. Callbacks that
 * outlive a call hold the delegate weakly, except the special-hotkey closure, which holds it
 * strongly. A shared_ptr must own the delegate before connectToApplication or the launch runs.
 */
#include "app-frame/KelvaraAppDelegate.hpp"

#include "app-frame/FrameNotifications.hpp"
#include "app-frame/SettingsKeys.hpp"
#include "app-frame/StatusBarController.hpp"
#include "foundation/CrashRestart.hpp"
#include "foundation/Dispatch.hpp"
#include "hotkeys/kelvara/KeysManager.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "ui-kit/NotificationView.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/PopoverRoots.hpp"

#include <chrono>
#include <limits>

namespace kelvara {

namespace {

using platform::appkit::Application;
using platform::appkit::Workspace;
using platform::notify::NotificationCenter;
namespace Defaults = platform::defaults::Defaults;

std::shared_ptr<KelvaraAppDelegate>& current() {
    // Allocated on the heap and never freed, so the stored delegate outlives static destruction.
    static auto* delegate = new std::shared_ptr<KelvaraAppDelegate>;
    return *delegate;
}

void postMainScreenChanged() {
    NotificationCenter::defaultCenter().post(kMainScreenChanged);
}

// The count stops at its largest value instead of wrapping round to a negative one.
void countLaunch() {
    const int64_t count = Defaults::get(SettingsKeys::launchCount());
    Defaults::set(SettingsKeys::launchCount(),
                  count == std::numeric_limits<int64_t>::max() ? count : count + 1);
}

} // namespace

std::shared_ptr<KelvaraAppDelegate> currentAppDelegate() {
    return current();
}

void setCurrentAppDelegate(std::shared_ptr<KelvaraAppDelegate> delegate) {
    current() = std::move(delegate);
}

void KelvaraAppDelegate::connectToApplication() {
    // weak_from_this is empty when no shared_ptr owns the delegate; in that case the observers are
    // installed but never reach it.
    std::weak_ptr<KelvaraAppDelegate> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    applicationObservers_.insert(
        center.addObserver(Application::didBecomeActiveNotification, nullptr, [weak](const auto&) {
            if (auto self = weak.lock())
                self->applicationDidBecomeActive();
        }));
    applicationObservers_.insert(
        center.addObserver(Application::didResignActiveNotification, nullptr, [weak](const auto&) {
            if (auto self = weak.lock())
                self->applicationDidResignActive();
        }));
    // The responder chain gets only a weak reference, so it does not keep the delegate alive.
    platform::appkit::setApplicationDelegateResponder(weak);
}

void KelvaraAppDelegate::applicationDidFinishLaunching() {
    setCurrentAppDelegate(shared_from_this());
    // Counting comes before the first-launch check below, so that check sees a count that includes
    // this launch.
    countLaunch();
    // Only on request: without it a crash ends the process.
    if (shouldRestartOnCrash) {
        restartOnCrash();
    }
    initMenubar();
    initObservers();
    auto& keys = KeysManager::shared();
    // The callback is set before the special hotkey is installed, and it keeps the delegate alive
    // for as long as the key manager holds the closure.
    keys.onSpecialHotkey = [self = shared_from_this()] { self->toggleOnSpecialKey(); };
    keys.initKeyModifiers();
    keys.initSpecialHotkey();
    keys.initPrimaryHotkeys();
    keys.initSecondaryHotkeys();
    keys.initAltHotkeys();
    keys.initRightShiftHotkeys();
    keys.initLeftShiftHotkeys();
    keys.initSecondaryAltHotkeys();
    keys.initSecondaryRightShiftHotkeys();
    keys.initSecondaryLeftShiftHotkeys();
    keys.initFlagsMonitor();
    // This fires only when the stored count, just incremented, is exactly 1. The panel then opens
    // one second later, if the delegate still exists and the panel is not already visible.
    if (Defaults::get(SettingsKeys::launchCount()) == 1 && showPopoverOnFirstLaunch) {
        std::weak_ptr<KelvaraAppDelegate> weak = weak_from_this();
        mainAsyncAfter(1000, [weak] {
            if (auto self = weak.lock())
                self->showOnFirstLaunch();
        });
    }
    // Both flags are set only after all hotkeys are installed, and the product's onFinishLaunching
    // runs last, when everything is ready.
    initialized = true;
    keys.setInitialized(true);
    if (onFinishLaunching) {
        onFinishLaunching();
    }
}

void KelvaraAppDelegate::applicationDidBecomeActive() {
    // With the menu-bar icon hidden, activating the application is what opens the panel; a panel
    // that is already visible is left alone.
    if (Defaults::get(SettingsKeys::hideMenubarIcon()) && statusBar &&
        !statusBar->isPanelVisible()) {
        statusBar->showPopover();
    }
}

void KelvaraAppDelegate::initObservers() {
    using namespace std::chrono_literals;
    std::weak_ptr<KelvaraAppDelegate> weak = weak_from_this();
    // Theme changes come from the distributed centre and are debounced by 50 ms, so a burst
    // reports only the final appearance.
    observers.insert(NotificationCenter::distributedCenter()
                         .publisher(Application::themeChangedNotification)
                         .debounce(50ms)
                         .sink([weak](const auto&) {
                             if (auto self = weak.lock())
                                 self->appearanceChanged(
                                     Application::shared().effectiveAppearance());
                         }));
    // This source and the two below each post MainScreenChanged directly, and none of them is
    // debounced.
    observers.insert(NotificationCenter::defaultCenter()
                         .publisher(Application::didChangeScreenParametersNotification)
                         .sink([](const auto&) { postMainScreenChanged(); }));
    observers.insert(Workspace::shared().frontmostApplicationPublisher().sink(
        [](const auto&) { postMainScreenChanged(); }));
    observers.insert(Workspace::shared()
                         .notificationCenter()
                         .publisher(Workspace::activeSpaceDidChangeNotification)
                         .sink([](const auto&) { postMainScreenChanged(); }));
}

void KelvaraAppDelegate::hidePopover() {
    if (statusBar) {
        statusBar->hidePopover();
    }
}

void KelvaraAppDelegate::initMenubar() {
    // Without a content view no status-bar controller is made, which leaves statusBar null for
    // every later panel action.
    if (!contentView) {
        return;
    }
    const Color color = accentColor.value_or(palette::darkGold());
    const platform::ui::View content = *contentView;
    statusBar = StatusBarController::make(
        [color, content] { return platform::ui::View(KelvaraView(color, content)); },
        "MenubarIcon");
}

void KelvaraAppDelegate::showNotification(const std::string& title,
                                          const std::vector<std::string>& lines,
                                          std::optional<std::string> yesButtonText,
                                          std::optional<std::string> noButtonText,
                                          int64_t closeAfterMs, std::function<void(bool)> action) {
    // displayedLines turns the title into a heading line; an empty title adds no heading.
    notifications_->show(platform::ui::View(NotificationView(
                             NotificationPanel::displayedLines(title, lines),
                             std::move(yesButtonText), std::move(noButtonText), std::move(action))),
                         closeAfterMs);
}

void KelvaraAppDelegate::closeNotification() {
    notifications_->close();
}

void KelvaraAppDelegate::toggleOnSpecialKey() {
    // The special hotkey is ignored while showPopoverOnSpecialKey is off or when no status-bar
    // controller exists.
    if (!showPopoverOnSpecialKey.get() || !statusBar) {
        return;
    }
    if (statusBar->isPanelVisible()) {
        statusBar->hidePopover();
    } else {
        statusBar->showPopover();
    }
}

void KelvaraAppDelegate::showOnFirstLaunch() {
    if (statusBar && !statusBar->isPanelVisible()) {
        statusBar->showPopover();
    }
}

bool KelvaraAppDelegate::tryToPerform(const std::string& action, const void*) {
    // Any other action returns false, meaning not handled here.
    if (action != "hidePopover:") {
        return false;
    }
    hidePopover();
    return true;
}

} // namespace kelvara
