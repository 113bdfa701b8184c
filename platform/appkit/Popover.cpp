#include "platform/appkit/Popover.hpp"

#include "platform/appkit/Screen.hpp"
#include "platform/appkit/WindowTypes.hpp"

namespace platform::appkit {

namespace {

RectEdge opposite(RectEdge edge) {
    switch (edge) {
    case RectEdge::minX:
        return RectEdge::maxX;
    case RectEdge::maxX:
        return RectEdge::minX;
    case RectEdge::minY:
        return RectEdge::maxY;
    case RectEdge::maxY:
        return RectEdge::minY;
    }
    return edge;
}

bool fitsInside(const Rect& frame, const Rect& area) {
    return frame.minX() >= area.minX() && frame.maxX() <= area.maxX() &&
           frame.minY() >= area.minY() && frame.maxY() <= area.maxY();
}

} // namespace

Popover::~Popover() {
    if (window_) {
        window_->close();
    }
}

Rect Popover::placement(const Rect& anchor, RectEdge edge) const {
    const double w = contentSize_.width;
    const double h = contentSize_.height;
    switch (edge) {
    case RectEdge::minY:
        return Rect::make(anchor.midX() - w / 2, anchor.minY() - h, w, h);
    case RectEdge::maxY:
        return Rect::make(anchor.midX() - w / 2, anchor.maxY(), w, h);
    case RectEdge::minX:
        return Rect::make(anchor.minX() - w, anchor.midY() - h / 2, w, h);
    case RectEdge::maxX:
        return Rect::make(anchor.maxX(), anchor.midY() - h / 2, w, h);
    }
    return anchor;
}

void Popover::show(Rect rect, const WindowPtr& window, RectEdge preferredEdge) {
    if (!window) {
        return;
    }
    anchor_ = Anchor{rect, window, preferredEdge};
    const Rect onScreen{
        {window->frame().origin.x + rect.origin.x, window->frame().origin.y + rect.origin.y},
        rect.size};
    Rect frame = placement(onScreen, preferredEdge);
    if (auto screen = window->screen() ? window->screen() : Screen::main();
        screen && !fitsInside(frame, screen->visibleFrame())) {
        const Rect other = placement(onScreen, opposite(preferredEdge));
        if (fitsInside(other, screen->visibleFrame())) {
            frame = other;
        }
    }
    if (!window_) {
        window_ = std::make_shared<Window>(frame, StyleMask::borderless);
        window_->setLevel(WindowLevel::popUpMenu);
        window_->setAccessibilityRole(AccessibilityRole::popover);
    }
    window_->setFrame(frame);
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
