/*
 * Shows the popover either from the status item's button or from a 2-point invisible anchor window
 * near the main screen's top right. The anchor window is made once per popover and kept at
 * status-bar level on every space, out of screen capture and mouse events, with a menu-bar-item
 * accessibility role. Showing moves the anchor, brings it to the front and hangs the popover from
 * its bounds, and closing closes both.
 */
#include "app-frame/KelvaraPopover.hpp"

#include "app-frame/SettingsKeys.hpp"
#include "app-frame/StatusBarController.hpp"
#include "foundation/ViewHelpers.hpp"
#include "platform/appkit/Pointer.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/appkit/WindowTypes.hpp"

namespace kelvara {

namespace {

namespace appkit = platform::appkit;

constexpr const char* kMenuBarItemRole = "AXMenuBarItem";
constexpr double kAnchorSize = 2;
// Where the hidden icon's anchor sits: left of the visible right edge, below the visible top.
constexpr double kAnchorInsetFromRight = 400;
constexpr double kAnchorInsetFromTop = 30;

std::shared_ptr<appkit::Window> makeAnchorWindow(const std::shared_ptr<appkit::View>& content) {
    using namespace appkit::CollectionBehavior;
    auto window =
        std::make_shared<appkit::Window>(platform::Rect::make(0, 0, kAnchorSize, kAnchorSize),
                                         appkit::StyleMask::fullSizeContentView);
    window->setContentView(content);
    window->setLevel(appkit::WindowLevel::statusBar);
    window->setCollectionBehavior(canJoinAllSpaces | stationary | ignoresCycle |
                                  fullScreenDisallowsTiling);
    window->setSharingType(appkit::SharingType::none);
    window->setIgnoresMouseEvents(true);
    window->setAccessibilityRole(kMenuBarItemRole);
    window->setAccessibilitySubrole(appkit::AccessibilityRole::unknownSubrole);
    window->setBackgroundColor(appkit::Color::clear());
    window->setOpaque(false);
    window->setHasShadow(false);
    window->setHidesOnDeactivate(false);
    return window;
}

} // namespace

KelvaraPopover::KelvaraPopover(const std::shared_ptr<StatusBarController>& controller)
    : statusBar(controller), mockView(std::make_shared<appkit::View>(
                                 platform::Rect::make(0, 0, kAnchorSize, kAnchorSize))) {
    setBg(mockView, appkit::Color::clear());
    mockWindow = makeAnchorWindow(mockView);
    mockWindowController = appkit::WindowController::make(mockWindow);
}

void KelvaraPopover::show(std::optional<bool> hidden) {
    // An explicit hidden value wins; otherwise the stored hideMenubarIcon setting chooses the
    // anchor path.
    if (hidden.value_or(platform::defaults::Defaults::get(SettingsKeys::hideMenubarIcon()))) {
        std::optional<Point> point;
        if (auto screen = appkit::Screen::main()) {
            const auto& f = screen->visibleFrame();
            // Example: a visible frame with maxX 1440 and maxY 875 puts the anchor origin at
            // (1040, 845). Without a main screen the point stays empty and the anchor is centred
            // instead.
            point = Point{f.maxX() - kAnchorInsetFromRight, f.maxY() - kAnchorInsetFromTop};
        }
        show(point, RectEdge::maxY);
        return;
    }
    auto controller = statusBar.lock();
    // When the controller is gone or has no status item, nothing is shown.
    if (!controller || !controller->statusItem) {
        return;
    }
    auto* button = controller->statusItem->button();
    if (auto window = button->window()) {
        Popover::show(button->frame(), window, RectEdge::minY);
    }
}

void KelvaraPopover::show(std::optional<Point> point, RectEdge preferredEdge) {
    // Nothing is shown unless the anchor window, its controller and its content view all exist.
    if (!mockWindow || !mockWindowController || !mockWindow->contentView()) {
        return;
    }
    if (point) {
        mockWindow->setFrameOrigin(*point);
    } else {
        mockWindow->center();
    }
    mockWindowController->showWindow();
    // The anchor is brought to the front before the popover is attached to its bounds.
    mockWindow->makeKeyAndOrderFront();
    mockWindow->orderFrontRegardless();
    Popover::show(mockWindow->contentView()->bounds(), mockWindow, preferredEdge);
}

void KelvaraPopover::close() {
    // The anchor window is closed as well, so it does not stay on screen after the popover.
    Popover::close();
    if (mockWindow) {
        mockWindow->close();
    }
}

platform::Point pointerCentredOrigin(const platform::appkit::Window* window) {
    const auto mouse = appkit::mouseLocation();
    if (!window) {
        return mouse;
    }
    const auto size = window->frame().size;
    // Example: the mouse at (500, 300) and a 200 by 100 window give (400, 250).
    return {mouse.x - size.width / 2, mouse.y - size.height / 2};
}

} // namespace kelvara
