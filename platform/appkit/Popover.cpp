/*
 * A popover shows its content in one borderless window at pop-up-menu level, made on the first
 * show and reused afterwards. close only orders that window out, and destroying the popover closes
 * it. Each show records the anchor and places the window through PopoverPlacement.
 */
#include "platform/appkit/Popover.hpp"

#include "platform/appkit/WindowTypes.hpp"

namespace platform::appkit {

Popover::~Popover() {
    if (window_) {
        window_->close();
    }
}

void Popover::show(Rect rect, const WindowPtr& window, RectEdge preferredEdge) {
    if (!window) {
        return;
    }
    anchor_ = Anchor{rect, window, preferredEdge};
    // The anchor window's origin is added to move the rectangle into screen coordinates; a window
    // at (100, 300) and a rect at (20, 40) give (120, 340).
    const Rect onScreen{
        {window->frame().origin.x + rect.origin.x, window->frame().origin.y + rect.origin.y},
        rect.size};
    const Rect frame = PopoverPlacement::beside(onScreen, contentSize_, preferredEdge,
                                                PopoverPlacement::roomAround(*window))
                           .frame;
    if (!window_) {
        window_ = std::make_shared<Window>(frame, StyleMask::borderless);
        window_->setLevel(WindowLevel::popUpMenu);
        window_->setAccessibilityRole(AccessibilityRole::popover);
    }
    window_->setFrame(frame);
    // Without a content controller the window keeps whatever content view it already had.
    if (content_) {
        window_->setContentView(content_->view());
    }
    window_->orderFrontRegardless();
}

void Popover::close() {
    if (window_) {
        window_->orderOut();
    }
}

} // namespace platform::appkit
