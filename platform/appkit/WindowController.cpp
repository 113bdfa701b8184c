/*
 * Binds a controller to one window: make creates the controller as a shared object first, so
 * setWindow can hand the window a weak reference back to it. showWindow and close act on that
 * window and do nothing when there is none.
 */
#include "platform/appkit/WindowController.hpp"

namespace platform::appkit {

std::shared_ptr<WindowController> WindowController::make(WindowPtr window) {
    auto controller = std::make_shared<WindowController>();
    controller->setWindow(std::move(window));
    return controller;
}

void WindowController::setWindow(WindowPtr window) {
    // The old window's link is cleared only if it still names this controller, so a window another
    // controller has since taken keeps its own link.
    if (window_ && window_->windowController().get() == this) {
        window_->setWindowController({});
    }
    window_ = std::move(window);
    if (window_) {
        // weak_from_this is empty unless the controller is already owned by a shared_ptr, which
        // make guarantees.
        window_->setWindowController(weak_from_this());
    }
}

void WindowController::showWindow() {
    if (!window_) {
        return;
    }
    if (window_->canBecomeKeyWindow()) {
        window_->makeKeyAndOrderFront();
    } else {
        window_->orderFront();
    }
}

void WindowController::close() {
    if (window_) {
        window_->close();
    }
}

} // namespace platform::appkit
