#pragma once

#include "platform/appkit/PopoverPlacement.hpp"
#include "platform/appkit/ViewController.hpp"
#include "platform/appkit/Window.hpp"

#include <memory>
#include <optional>

namespace platform::appkit {

// A popover: its content view controller's view, shown in a window of its own beside a
// rectangle of another window, on the preferred edge of that rectangle, inside the visible
// frame of that window's screen (PopoverPlacement). Main thread only.
class Popover : public std::enable_shared_from_this<Popover> {
public:
    // What the popover was last shown relative to: the rectangle in the anchor window's
    // coordinates, that window, and the preferred edge.
    struct Anchor {
        Rect rect;
        std::weak_ptr<Window> window;
        RectEdge preferredEdge;
    };

    Popover() = default;
    virtual ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
    void setContentViewController(std::shared_ptr<ViewController> controller) {
        content_ = std::move(controller);
    }
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }

    // Shows (or moves) the popover beside `rect`, given in the coordinates of `window`.
    void show(Rect rect, const WindowPtr& window, RectEdge preferredEdge);
    virtual void close();
    bool isShown() const { return window_ && window_->isVisible(); }
    const std::optional<Anchor>& anchor() const { return anchor_; }
    // The popover's own window while it exists.
    const WindowPtr& window() const { return window_; }

private:
    std::shared_ptr<ViewController> content_;
    Size contentSize_{320, 200};
    std::optional<Anchor> anchor_;
    WindowPtr window_;
};

} // namespace platform::appkit
