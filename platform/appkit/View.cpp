#include "platform/appkit/View.hpp"

#include "platform/appkit/Window.hpp"

#include <algorithm>

namespace platform::appkit {

void View::setWantsLayer(bool wants) {
    if (wants && !layer_) {
        layer_ = std::make_unique<Layer>();
    } else if (!wants) {
        layer_.reset();
    }
}

void View::setNeedsDisplay(bool needs) {
    needsDisplay_ = needs;
    if (needs) {
        ++displayRequests_;
    }
}

void View::removeTrackingArea(const TrackingAreaPtr& area) {
    std::erase(trackingAreas_, area);
}

void View::addSubview(std::shared_ptr<View> view) {
    const auto before = view->window();
    view->detach();
    view->superview_ = weak_from_this();
    subviews_.push_back(view);
    if (view->window() != before) {
        view->windowChanged();
    }
}

void View::removeFromSuperview() {
    // Held to the end: the superview may have been the view's only owner.
    const auto self = weak_from_this().lock();
    const bool wasInWindow = window() != nullptr;
    detach();
    if (wasInWindow) {
        windowChanged();
    }
}

void View::detach() {
    if (auto parent = superview_.lock()) {
        std::erase_if(parent->subviews_, [this](const auto& v) { return v.get() == this; });
    }
    superview_.reset();
}

void View::windowChanged() {
    // The views below as they are now: one added by a callback was told when it was added,
    // and one a callback took out is no longer below.
    const auto below = subviews_;
    viewDidMoveToWindow();
    for (const auto& view : below) {
        if (view->superview_.lock().get() == this) {
            view->windowChanged();
        }
    }
}

std::shared_ptr<Window> View::window() const {
    const View* top = this;
    for (auto parent = superview_.lock(); parent; parent = parent->superview_.lock()) {
        top = parent.get();
    }
    // A window still being made is in no one's hands yet, and so is not a window to show.
    return top->owner_ ? top->owner_->weak_from_this().lock() : nullptr;
}

} // namespace platform::appkit
