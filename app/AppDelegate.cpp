/*
 * Implements the product delegate. applicationDidFinishLaunching sets up the panel's colour and
 * content, builds the first display list and installs three screen watchers, then runs the
 * library's launch, and only after that hooks onWindowCreation to the status bar, if there is one.
 * Each watcher's handler runs on the main thread and only while the delegate lives; the handlers
 * hide the panel and rebuild the display list. The destructor removes the reconfiguration
 * callback.
 */
#include "app/AppDelegate.hpp"

#include "app-frame/FrameNotifications.hpp"
#include "app-frame/StatusBarController.hpp"
#include "app/ContentView.hpp"
#include "engine/DisplayManager.hpp"
#include "engine/DisplayQueries.hpp"
#include "foundation/Bindings.hpp"
#include "foundation/Dispatch.hpp"
#include "hotkeys/tavrel/HotKeyCenter.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/PopoverRoots.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>

namespace noctavo {

namespace {

using platform::appkit::Application;
using platform::appkit::Workspace;
using platform::notify::NotificationCenter;

} // namespace

// Only a registered callback is removed; a delegate that never launched has none.
AppDelegate::~AppDelegate() {
    if (reconfigurationCallback_) {
        platform::displays::DisplayServices::shared().removeReconfigurationCallback(
            *reconfigurationCallback_);
    }
}

// Keeps the input order; an empty list gives an empty vector.
std::vector<DisplayID> displayIDs(const std::vector<DisplayPtr>& displays) {
    std::vector<DisplayID> ids;
    std::transform(displays.begin(), displays.end(), std::back_inserter(ids),
                   [](const DisplayPtr& d) { return d->id(); });
    return ids;
}

platform::ui::View AppDelegate::makeContentView() {
    return platform::ui::View(ContentView{});
}

void AppDelegate::applicationDidFinishLaunching() {
    tavrel::HotKeyCenter::shared().detectKeyHold = true;
    accentColor = kelvara::palette::peach();
    contentView = platform::ui::View(
        kelvara::PopoverView("Menu", kelvara::trueBinding(), &AppDelegate::makeContentView));
    DisplayManager::shared().reconfigure();

    // One of the delegate's handlers, run only while the delegate lives.
    std::weak_ptr<KelvaraAppDelegate> weak = weak_from_this();
    // Turns a member function into a closure that holds only a weak pointer. For example,
    // handler(&AppDelegate::screensDidWake) locks, casts to AppDelegate and calls screensDidWake,
    // or does nothing once the delegate is gone.
    const auto handler = [weak](void (AppDelegate::*method)()) {
        return [weak, method] {
            if (auto delegate = std::static_pointer_cast<AppDelegate>(weak.lock()))
                (*delegate.*method)();
        };
    };
    screenParametersObserver = NotificationCenter::defaultCenter().addObserver(
        Application::didChangeScreenParametersNotification, nullptr,
        [run = handler(&AppDelegate::screenParametersChanged)](const auto&) {
            kelvara::mainActor(run);
        });
    screenWakeObserver = Workspace::shared().notificationCenter().addObserver(
        Workspace::screensDidWakeNotification, nullptr,
        [run = handler(&AppDelegate::screensDidWake)](const auto&) { kelvara::mainActor(run); });
    // A change of the displays comes as a burst of calls, one or two for every display
    // attached: the first call of a burst queues one rebuild, and the calls that come before
    // it runs find it queued. It unmarks itself before it reads the displays, so a call after
    // that queues another.
    reconfigurationCallback_ =
        platform::displays::DisplayServices::shared().registerReconfigurationCallback(
            [queued = std::make_shared<std::atomic<bool>>(false),
             run = handler(&AppDelegate::displayReconfigured)](DisplayID, uint32_t) {
                // exchange returns the previous flag, which is false only for the first call of a
                // burst.
                if (!queued->exchange(true)) {
                    kelvara::mainAsync([queued, run] {
                        queued->store(false);
                        run();
                    });
                }
            });

    KelvaraAppDelegate::applicationDidFinishLaunching();
    if (statusBar) {
        // Only panel windows made after this line get the hook.
        statusBar->onWindowCreation = &AppDelegate::onPopoverWindowCreation;
    }
}

// Example: display manager IDs {1, 2} and onlineDisplayIDs {2, 1} are equal as sets, so nothing
// happens. IDs {1, 2} against {1} differ, so the panel is hidden and the list is rebuilt.
void AppDelegate::screenParametersChanged() {
    const auto online = displayIDs(DisplayManager::shared().online().get());
    const std::set<DisplayID> known(online.begin(), online.end());
    const auto ids = onlineDisplayIDs();
    if (known == std::set<DisplayID>(ids.begin(), ids.end())) {
        return;
    }
    hidePopover();
    DisplayManager::shared().reconfigure();
}

// Unlike a change of screen parameters, a wake always hides and rebuilds, without comparing
// displays.
void AppDelegate::screensDidWake() {
    hidePopover();
    DisplayManager::shared().reconfigure();
}

void AppDelegate::displayReconfigured() {
    // Closes through kClosePopover, which the status-bar controller receives debounced by 10 ms,
    // rather than by calling hidePopover directly.
    NotificationCenter::defaultCenter().post(kelvara::kClosePopover);
    DisplayManager::shared().reconfigure();
}

void AppDelegate::onPopoverWindowCreation(const std::shared_ptr<kelvara::PanelWindow>& window) {
    window->setMovableByWindowBackground(false);
}

} // namespace noctavo
