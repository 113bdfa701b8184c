#include "platform/appkit/View.hpp"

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
    view->removeFromSuperview();
    view->superview_ = weak_from_this();
    view->window_ = window_;
    subviews_.push_back(std::move(view));
}

void View::removeFromSuperview() {
    if (auto parent = superview_.lock()) {
        std::erase_if(parent->subviews_, [this](const auto& v) { return v.get() == this; });
    }
    superview_.reset();
}

std::shared_ptr<Window> View::window() const {
    if (auto own = window_.lock()) {
        return own;
    }
    auto parent = superview_.lock();
    return parent ? parent->window() : nullptr;
}

} // namespace platform::appkit
