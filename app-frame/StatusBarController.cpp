/*
 * Implements the status-bar controller. make constructs it and then runs setUp, which wires the
 * item's button, the notification and settings observers, the input monitors and main-menu
 * rebuilds. Showing and hiding go through showPopover and hidePopover: the first creates the panel
 * lazily through setWindow, and the second schedules its teardown as the app delegate env's
 * menu-hide task, which the next show or hide cancels. Stored callbacks capture a weak pointer and
 * do nothing once the controller is gone.
 */
#include "app-frame/StatusBarController.hpp"

#include "app-frame/FrameNotifications.hpp"
#include "app-frame/KelvaraAppDelegate.hpp"
#include "app-frame/KelvaraPopover.hpp"
#include "app-frame/SettingsKeys.hpp"
#include "foundation/Dispatch.hpp"
#include "foundation/ScreenQueries.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Pointer.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/HostingView.hpp"

#include <algorithm>
#include <chrono>

namespace kelvara {

namespace {

using namespace std::chrono_literals;
using platform::appkit::Application;
using platform::appkit::NamedImage;
using platform::appkit::StatusBar;
using platform::appkit::Workspace;
using platform::notify::NotificationCenter;
namespace Defaults = platform::defaults::Defaults;
namespace StyleMask = platform::appkit::StyleMask;
namespace CollectionBehavior = platform::appkit::CollectionBehavior;

// Delay before the destroyWindow task that hidePopover schedules drops the closed panel.
constexpr int64_t kTeardownDelayMs = 2000;
// Delay after which hideMenubarIconChanged reopens a panel that had been shown before.
constexpr int64_t kReopenDelayMs = 10;
constexpr double kGapBelowTop = 1; // between the visible frame's top and a panel under the item

// The image of the item: the resource of that name at 18 x 18 points, as a template.
std::optional<NamedImage> itemImage(const std::string& name) {
    // With no resource of that name the optional stays empty and is returned as is.
    auto image = NamedImage::named(name);
    if (image) {
        image->size = {18, 18};
        image->isTemplate = true;
    }
    return image;
}

// Takes the delegate's pending teardown out and cancels it.
void cancelPendingTeardown() {
    if (auto delegate = currentAppDelegate()) {
        delegate->env->setMenuHideTask(nullptr);
    }
}

} // namespace

// Only a visible panel is moved. position() is recomputed from the item window's new frame and the
// panel is shown there again with animation; when position() gives nothing, the panel stays where
// it is.
void StatusBarDelegate::windowDidMove(const platform::notify::Notification&) {
    auto controller = statusBarController;
    if (!controller || !controller->isPanelVisible()) {
        return;
    }
    if (auto point = controller->position()) {
        PanelShowOptions options;
        options.point = point;
        options.animate = true;
        options.activate = true;
        controller->window()->show(options);
    }
}

// setUp runs only after construction because it calls shared_from_this and weak_from_this, which
// need the object already owned by a shared_ptr. A controller built directly with the constructor
// is left unwired.
std::shared_ptr<StatusBarController>
StatusBarController::make(std::function<platform::ui::View()> view, const std::string& image) {
    auto controller = std::make_shared<StatusBarController>(std::move(view), image);
    controller->setUp(image);
    return controller;
}

// The image name is unused here; setUp applies it to the button.
StatusBarController::StatusBarController(std::function<platform::ui::View()> content,
                                         const std::string&)
    : view(std::move(content)),
      statusItem(StatusBar::system().statusItem(StatusBar::squareLength)) {}

// Stops the outside-click monitor and takes the item off statusBar.
StatusBarController::~StatusBarController() {
    if (eventMonitor) {
        eventMonitor->stop();
    }
    statusBar->removeStatusItem(statusItem);
}

void StatusBarController::setUp(const std::string& image) {
    delegate = std::make_shared<StatusBarDelegate>();
    delegate->statusBarController = shared_from_this();
    auto* button = statusItem->button();
    // The item's own window reports its moves to StatusBarDelegate, which keeps a shown panel
    // under the item.
    button->window()->setDelegate(delegate);
    observeNotifications();
    std::weak_ptr<StatusBarController> weak = weak_from_this();
    button->setImage(itemImage(image));
    button->setAction([weak] {
        if (auto self = weak.lock())
            self->statusItemClick();
    });
    // When the icon starts hidden, popoverShownAtLeastOnce is still false, so
    // hideMenubarIconChanged hides the item without scheduling a reopen.
    if (Defaults::get(SettingsKeys::hideMenubarIcon())) {
        button->setImage(std::nullopt);
        statusItem->setVisible(false);
        hideMenubarIconChanged(true, image);
    }
    // Only real changes of the setting pass the filter, so writing the same value again does not
    // hide and reopen the panel.
    observers.insert(
        Defaults::publisher(SettingsKeys::hideMenubarIcon())
            .filter([](const auto& change) { return change.newValue != change.oldValue; })
            .sink([weak, image](const auto& change) {
                if (auto self = weak.lock())
                    self->hideMenubarIconChanged(change.newValue, image);
            }));
    makeMonitors();
    observers.insert(Application::shared().mainMenuPublisher().sink([weak](const auto&) {
        if (auto self = weak.lock())
            self->makeMainMenu();
    }));
}

void StatusBarController::observeNotifications() {
    std::weak_ptr<StatusBarController> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    // Open and close requests are debounced by 10 ms, so a burst of posts closer together than
    // that acts once.
    observers.insert(center.publisher(kClosePopover).debounce(10ms).sink([weak](const auto&) {
        if (auto self = weak.lock())
            self->hidePopover();
    }));
    observers.insert(center.publisher(kOpenPopover).debounce(10ms).sink([weak](const auto&) {
        if (auto self = weak.lock())
            self->showPopover();
    }));
    // A change of space hides the panel only while the item shows; with the icon hidden the panel
    // is left open.
    observers.insert(Workspace::shared()
                         .notificationCenter()
                         .publisher(Workspace::activeSpaceDidChangeNotification)
                         .debounce(10ms)
                         .sink([weak](const auto&) {
                             auto self = weak.lock();
                             if (self && self->statusItem->isVisible())
                                 self->hidePopover();
                         }));
}

void StatusBarController::setWindow(std::shared_ptr<PanelWindow> panel) {
    // The new panel is stored and given this delegate before the old one is force-closed, so
    // window() and isPanelVisible already answer for the new panel during that close.
    auto previous = std::exchange(window_, std::move(panel));
    if (window_) {
        window_->setDelegate(weak_from_this());
    }
    if (previous) {
        previous->forceClose();
    }
    // The previous panel's screen observer is dropped in every case. Storing null leaves no
    // observer and skips onWindowCreation.
    screenObserver = {};
    if (!window_) {
        return;
    }
    std::weak_ptr<StatusBarController> weak = weak_from_this();
    screenObserver = NotificationCenter::defaultCenter().addObserver(
        platform::appkit::Window::didChangeScreenNotification, window_.get(), [weak](const auto&) {
            if (auto self = weak.lock())
                self->windowScreenChanged();
        });
    if (onWindowCreation) {
        onWindowCreation(window_);
    }
}

// Worked example: item window minX 1000, content width 300, panel 300 by 400, visible frame x from
// 0 to 1440 with maxY 875. Then x = 1000 - 150 = 850, and 850 + 300 <= 1440 keeps it; y = 875 -
// 401 = 474. With minX 1400, x = 1250 and 1550 > 1440, so x becomes 1140.
std::optional<platform::Point> StatusBarController::position() {
    auto buttonWindow = statusItem->button()->window();
    auto screen = platform::appkit::Screen::main();
    if (centerOnScreen || !screen || !buttonWindow || !window_ || !window_->contentView()) {
        return std::nullopt;
    }
    const auto panel = window_->frame();
    const auto visible = screen->visibleFrame();
    double x = buttonWindow->frame().minX() - window_->contentView()->frame().width() / 2;
    if (x + panel.width() <= visible.maxX()) {
        x = std::max(x, visible.minX());
    } else {
        x = visible.maxX() - panel.width();
    }
    const Point result{x, visible.maxY() - (panel.height() + kGapBelowTop)};
    // storedPosition is assigned only when the point differs, so its subscribers hear nothing for
    // an unchanged point.
    if (!(result == storedPosition.get())) {
        storedPosition = result;
    }
    return result;
}

void StatusBarController::statusItemClick() {
    // With draggingWindow false, a screen change of the panel during the toggle posts
    // kMainScreenChanged at once instead of waiting for a mouse-up.
    draggingWindow = false;
    toggle();
    draggingWindow = false;
}

void StatusBarController::toggle() {
    if (isPanelVisible()) {
        hidePopover();
    } else {
        showPopover();
    }
}

void StatusBarController::showIfHidden() {
    if (!isPanelVisible()) {
        showPopover();
    }
}

void StatusBarController::showPopover() {
    // Under the item while it shows; else at the pointer, unless the panel centres on screen.
    // Either way on the screen it opens on, whose visible frame it never leaves: with no
    // screen at all, there is nowhere to show it.
    const bool fromItem = statusItem->isVisible();
    const auto room = panelRoom(fromItem);
    // With allowPopover false no room is needed, because the delegate's panelFallback runs instead
    // of showing the panel.
    if (allowPopover && !room) {
        return;
    }
    // Cancels a teardown scheduled by an earlier hide, so the reused panel is not destroyed while
    // it is shown.
    cancelPendingTeardown();
    Defaults::set(SettingsKeys::popoverClosed(), false);
    popoverShownAtLeastOnce = true;
    // The panel is made on the first show and again after each teardown.
    if (!window_) {
        setWindow(PanelWindow::create(view(), nullptr, std::nullopt,
                                      StyleMask::utilityWindow | StyleMask::nonactivatingPanel |
                                          StyleMask::fullSizeContentView,
                                      CollectionBehavior::canJoinAllSpaces |
                                          CollectionBehavior::transient |
                                          CollectionBehavior::fullScreenDisallowsTiling));
    }
    if (allowPopover) {
        fitPanelInto(*room);
        std::optional<Point> point;
        if (fromItem) {
            point = position();
        } else if (!centerOnScreen) {
            point = pointerCentredOrigin(window_.get());
        }
        if (point) {
            // A null point is passed on unchanged, leaving the placement to show().
            point = platform::graphics::movedInside({*point, window_->frame().size}, *room).origin;
        }
        window_->show(showOptions(point));
    } else if (auto delegate = currentAppDelegate()) {
        delegate->panelFallback();
    }
    // The outside-click monitor runs only while a panel opened from a visible item is shown;
    // hidePopover stops it.
    if (fromItem && eventMonitor) {
        eventMonitor->start();
    }
}

// Where the panel may lie: the visible frame of the screen it opens on (the main screen under
// the item, else the screen with the pointer), under the item without its top point.
std::optional<platform::Rect> StatusBarController::panelRoom(bool fromItem) const {
    // Under the item or when centring, the main screen is used; otherwise the pointer's screen is
    // used, with the main screen as a fallback.
    auto screen = fromItem || centerOnScreen ? nullptr : screenWithMouse();
    if (!screen) {
        screen = platform::appkit::Screen::main();
    }
    if (!screen) {
        return std::nullopt;
    }
    auto room = screen->visibleFrame();
    if (fromItem) {
        // For example, a visible frame 875 high gives a room 874 high, matching the one-point gap
        // that position() leaves.
        room.size.height -= kGapBelowTop;
    }
    return room;
}

// The panel takes its content's size, or the room's where the content would be larger (its
// content makes do: the rows scroll).
void StatusBarController::fitPanelInto(const platform::Rect& room) {
    // Content that is not a HostingView keeps whatever size the panel already has.
    auto hosting = std::dynamic_pointer_cast<platform::ui::HostingView>(window_->contentView());
    if (!hosting) {
        return;
    }
    hosting->setMaximumSize(room.size);
    window_->setContentSize(hosting->host().fittingSize());
}

// Not animated, activating the application, with the controller's corner and margin.
PanelShowOptions StatusBarController::showOptions(std::optional<Point> point) const {
    PanelShowOptions options;
    options.point = point;
    options.activate = true;
    options.corner = screenCorner;
    options.margin = margin;
    return options;
}

void StatusBarController::hidePopover() {
    // Cancels any pending teardown even when there is no panel, before the new one, if any, is
    // scheduled.
    cancelPendingTeardown();
    if (!window_) {
        return;
    }
    window_->close();
    if (eventMonitor) {
        eventMonitor->stop();
    }
    // The application is deactivated after each hide that finds a panel.
    Application::shared().deactivate();
    // With shouldDestroyWindowOnClose false, the closed panel is kept for reuse and no teardown is
    // scheduled.
    if (shouldDestroyWindowOnClose.load()) {
        if (auto delegate = currentAppDelegate()) {
            std::weak_ptr<StatusBarController> weak = weak_from_this();
            delegate->env->setMenuHideTask(mainAsyncAfter(kTeardownDelayMs, [weak] {
                if (auto self = weak.lock())
                    self->destroyWindow();
            }));
        }
    }
}

void StatusBarController::destroyWindow() {
    setWindow(nullptr);
}

void StatusBarController::hideMenubarIconChanged(bool hidden, const std::string& image) {
    // The panel is hidden before the item changes. It is reopened 10 ms later only if it was ever
    // shown, and showPopover then reads the item's new visibility to place it under the item or at
    // the pointer.
    hidePopover();
    statusItem->setVisible(!hidden);
    statusItem->button()->setImage(hidden ? std::nullopt : itemImage(image));
    if (popoverShownAtLeastOnce.load()) {
        std::weak_ptr<StatusBarController> weak = weak_from_this();
        mainAsyncAfter(kReopenDelayMs, [weak] {
            if (auto self = weak.lock())
                self->showPopover();
        });
    }
}

void StatusBarController::windowWillClose(const platform::notify::Notification&) {
    // Writes only when the stored value is false, so an already-true value is not written again.
    if (!Defaults::get(SettingsKeys::popoverClosed())) {
        Defaults::set(SettingsKeys::popoverClosed(), true);
    }
}

// Handles the two selectors the Edit menu and other senders use for the panel; any other selector
// returns false, meaning it was not handled here.
bool StatusBarController::tryToPerform(const std::string& action, const void*) {
    if (action == "hidePopover:") {
        hidePopover();
    } else if (action == "togglePopover:") {
        toggle();
    } else {
        return false;
    }
    return true;
}

} // namespace kelvara
