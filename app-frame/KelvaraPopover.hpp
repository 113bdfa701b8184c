#pragma once

#include "platform/appkit/Popover.hpp"
#include "platform/appkit/WindowController.hpp"

#include <memory>
#include <optional>

namespace kelvara {

class StatusBarController;

// A popover that hangs from the status item's button, or, while the status-bar icon is
// hidden, from a tiny invisible anchor window of its own near the top right of the main
// screen (or at any point). The anchor never takes clicks, is not captured with the screen
// and closes with the popover. Main thread only.
class KelvaraPopover : public platform::appkit::Popover {
public:
    using Point = platform::Point;
    using RectEdge = platform::appkit::RectEdge;

    explicit KelvaraPopover(const std::shared_ptr<StatusBarController>& statusBar);

    // With `hidden` true (none: the stored "hideMenubarIcon"), from the anchor 400 points
    // left of the main screen's visible right edge and 30 below its top, on the top edge;
    // otherwise from the status item's button, on its bottom edge.
    virtual void show(std::optional<bool> hidden = std::nullopt);
    // From the anchor moved to the point (centred on the screen without one).
    virtual void show(std::optional<Point> point, RectEdge preferredEdge);
    void close() override;

    std::weak_ptr<StatusBarController> statusBar;
    std::shared_ptr<platform::appkit::Window> mockWindow;
    std::shared_ptr<platform::appkit::WindowController> mockWindowController;
    std::shared_ptr<platform::appkit::View> mockView;
};

// The mouse location moved so that a window of the given one's size would be centred on it;
// the mouse location itself without a window.
platform::Point pointerCentredOrigin(const platform::appkit::Window* window);

} // namespace kelvara
