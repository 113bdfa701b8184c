// The status-bar controller's input duties: following drags of the panel across screens,
// closing the panel on clicks outside the application, and the application's main menu.

#include "app-frame/FrameNotifications.hpp"
#include "app-frame/StatusBarController.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/notify/NotificationCenter.hpp"

namespace kelvara {

namespace {

using platform::appkit::Application;
using platform::appkit::EventType;
using platform::appkit::Menu;
using platform::appkit::MenuItem;
using platform::input::maskOf;

// Left mouse down, and every button's mouse up.
constexpr platform::input::EventTypeMask kDragMask =
    maskOf(EventType::leftMouseDown) | maskOf(EventType::leftMouseUp) |
    maskOf(EventType::rightMouseUp) | maskOf(EventType::otherMouseUp);
// Left or right mouse-down, the clicks the outside-click monitor passes to outsideClick.
constexpr platform::input::EventTypeMask kOutsideClickMask =
    maskOf(EventType::leftMouseDown) | maskOf(EventType::rightMouseDown);

// Posted by endDrag and windowScreenChanged when the panel's screen changed.
void postMainScreenChanged() {
    platform::notify::NotificationCenter::defaultCenter().post(kMainScreenChanged);
}

struct EditCommand {
    const char* title;
    const char* action;
    const char* key;
};

// Sent to the first responder: the key window, then up the chain.
constexpr EditCommand kEditCommands[] = {
    {"Quit", "terminate:", "q"},
    {"Close Window", "hidePopover:", "w"},
    {"Select All", "selectAll:", "a"},
    {"Copy", "copy:", "c"},
    {"Cut", "cut:", "x"},
    {"Paste", "paste:", "v"},
    {"Undo", "undo:", "z"},
    {"Redo", "redo:", "Z"},
};

} // namespace

void StatusBarController::makeMonitors() {
    std::weak_ptr<StatusBarController> weak = weak_from_this();
    // The outside-click monitor is made here but started only by showPopover. Both drag monitors
    // are started at the end of this method.
    eventMonitor = GlobalEventMonitor::make(kOutsideClickMask, [weak](const auto& event) {
        if (auto self = weak.lock())
            self->outsideClick(event);
    });
    dragEventMonitorLocal = LocalEventMonitor::make(
        kDragMask, [weak](const auto& event) -> std::optional<platform::appkit::Event> {
            if (auto self = weak.lock())
                self->dragMonitor(event);
            // The event is returned unchanged so the local monitor does not swallow it.
            return event;
        });
    dragEventMonitorGlobal = GlobalEventMonitor::make(kDragMask, [weak](const auto&) {
        if (auto self = weak.lock())
            self->globalDragMonitor();
    });
    dragEventMonitorLocal->start();
    dragEventMonitorGlobal->start();
}

// A screen change seen during the drag is posted once, at its end, and the flag is reset for the
// next drag.
void StatusBarController::endDrag() {
    draggingWindow = false;
    if (changedWindowScreen.load()) {
        changedWindowScreen = false;
        postMainScreenChanged();
    }
}

// A left mouse-down inside the application marks a drag, and a mouse-up of any button ends it.
void StatusBarController::dragMonitor(const platform::appkit::Event& event) {
    switch (event.type) {
    case EventType::leftMouseDown:
        draggingWindow = true;
        break;
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp:
        endDrag();
        break;
    default:
        break;
    }
}

// Any masked event seen by the global monitor ends a marked drag, whatever its type.
void StatusBarController::globalDragMonitor() {
    if (draggingWindow.load()) {
        endDrag();
    }
}

// While a drag is marked the post waits for endDrag, so several screen changes in one drag give a
// single post. Otherwise it is sent at once.
void StatusBarController::windowScreenChanged() {
    if (draggingWindow.load()) {
        changedWindowScreen = true;
    } else {
        postMainScreenChanged();
    }
}

void StatusBarController::outsideClick(const platform::appkit::Event& event) {
    // Events carrying a nonzero window number are ignored.
    if (!window() || event.windowNumber != 0) {
        return;
    }
    // The panel is also kept when the icon is hidden or shouldLeavePopoverOpen is set.
    if (!window()->isVisible() || !statusItem->isVisible() || shouldLeavePopoverOpen.load()) {
        return;
    }
    hidePopover();
}

// Each call replaces all items of the main menu with a single Edit item, creating an empty main
// menu first if there is none, so repeated calls never stack menus.
void StatusBarController::makeMainMenu() {
    auto edit = std::make_shared<Menu>();
    edit->title = "Edit";
    for (const auto& command : kEditCommands) {
        MenuItem item;
        item.title = command.title;
        item.selector = command.action;
        item.keyEquivalent = command.key;
        edit->items.push_back(std::move(item));
    }
    MenuItem editItem;
    editItem.title = "Edit";
    editItem.submenu = edit;
    auto& application = Application::shared();
    if (!application.mainMenu()) {
        application.setMainMenu(std::make_shared<Menu>());
    }
    application.mainMenu()->items = {editItem};
}

} // namespace kelvara
