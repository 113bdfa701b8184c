#pragma once

#include "platform/appkit/NamedImage.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/reactive/Cancellable.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::appkit {

class StatusItem;

// The button of a status item: an image and an action, shown in a small window of its own
// that sits in the menu bar. A press on that window runs the action.
class StatusBarButton {
public:
    const std::optional<NamedImage>& image() const { return image_; }
    void setImage(std::optional<NamedImage> image) { image_ = std::move(image); }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    void performClick() const;

    // The button fills its window: its frame in window coordinates.
    Rect frame() const;
    std::shared_ptr<Window> window() const { return window_; }

private:
    friend class StatusItem;
    std::optional<NamedImage> image_;
    std::function<void()> action_;
    std::shared_ptr<Window> window_;
};

// One item of the status bar. An invisible item keeps its place in the bar's list but its
// window is off screen.
class StatusItem : public std::enable_shared_from_this<StatusItem> {
public:
    explicit StatusItem(double length);

    double length() const { return length_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    StatusBarButton* button() { return &button_; }
    const StatusBarButton* button() const { return &button_; }

private:
    friend class StatusBar;
    void placeAt(std::optional<Rect> frame);

    double length_;
    bool visible_ = true;
    StatusBarButton button_;
};

using StatusItemPtr = std::shared_ptr<StatusItem>;

// The system status bar: the right end of the menu bar of the primary screen. Items are laid
// out from the right edge leftwards, the newest leftmost; they move when the screens change.
// Main thread only.
class StatusBar {
public:
    static constexpr double squareLength = -2;
    static constexpr double variableLength = -1;
    static constexpr double rightMargin = 10;

    static StatusBar& system();

    double thickness() const;
    StatusItemPtr statusItem(double length);
    void removeStatusItem(const StatusItemPtr& item);
    // The items in the bar, newest last.
    const std::vector<StatusItemPtr>& items() const { return items_; }
    // The menu bar's frame (bottom-left global); absent without a screen.
    std::optional<Rect> menuBarFrame() const;
    // Places every visible item's window again.
    void layout();

private:
    StatusBar();

    std::vector<StatusItemPtr> items_;
    reactive::AnyCancellable screenObserver_;
};

} // namespace platform::appkit
