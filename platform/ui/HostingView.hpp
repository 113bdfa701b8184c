#pragma once

#include "platform/appkit/Event.hpp"
#include "platform/appkit/View.hpp"
#include "platform/appkit/ViewController.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/ViewHost.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

// A platform view that shows a declarative view tree: it takes the tree's ideal size (and
// asks its window to follow when that size changes), draws it, and turns the window's
// mouse events into presses, drags, scrolling and hover for it. The tree follows the system's
// appearance (light or dark) as the application's effective appearance.
class HostingView final : public appkit::View {
public:
    explicit HostingView(ui::View root);
    ~HostingView() override;

    ViewHost& host() { return *host_; }
    // The hosting view that shows the tree of this host; null for a host of its own.
    static HostingView* hostingViewOf(const ViewHost& host);
    void setRootView(ui::View root);
    // The most the view (and a window it is the content of) grows to: a tree whose ideal size
    // is larger is offered this size where it exceeds it. None: the ideal size as it is.
    void setMaximumSize(std::optional<Size> size);
    // A rectangle of the tree (top-left points) on the screen (bottom-left), through the window
    // this view is in; as it is when the view is in none.
    Rect screenRect(const Rect& inTree) const;

    // Whether a press at the event's location lands on something that handles presses (a
    // button, a gesture); events it does not take belong to the window.
    bool takesMouseDown(const appkit::Event& event);
    // Delivers a press, a drag, a release, a scroll-wheel event, or the pointer's coming onto
    // the window (hover starts where it is) or leaving it (every hover ends), in window
    // coordinates (bottom-left).
    void mouseEvent(const appkit::Event& event) override;
    bool isTrackingPress() const { return tracking_; }

    // Key-downs go to the tree's key responder (ViewHost::setKeyResponder).
    bool acceptsFirstResponder() const override { return true; }
    // Another view takes the window's keys: whoever held the tree's keys loses them.
    bool resignFirstResponder() override {
        host_->takeKeyResponder();
        return true;
    }
    void keyDown(const appkit::Event& event) override { host_->keyDown(event); }

    // Views of the window system that nodes of the tree carry (attachNativeView): subviews of
    // this view while their nodes are in the tree. One made while this view itself is being
    // made waits until this view is in someone's hands (its next change or move to a window).
    void carryNativeView(const std::shared_ptr<appkit::View>& view);
    void dropNativeView(const std::shared_ptr<appkit::View>& view);
    // Out of its window the tree gives up the keys (a field ends editing and keeps its text).
    void viewDidMoveToWindow() override;

    // Draws the tree into a picture of the view's size.
    render::Image renderImage(double scale);
    void draw(render::Canvas& canvas, const render::Image* backdrop,
              ui::Point backdropOrigin) override;
    std::optional<DrawnChange> lastDrawnChange() const override;
    void backdropUnchanged() override;

private:
    ui::Point toHost(ui::Point inWindow) const;
    void contentChanged();
    void adoptWaitingViews();

    std::unique_ptr<ViewHost> host_;
    input::MonitorToken hoverMonitor_{};
    reactive::AnyCancellable themeObserver_;
    bool tracking_ = false;
    std::vector<std::weak_ptr<appkit::View>> waiting_;
};

// A view controller whose view is a hosting view of the root view.
class HostingController final : public appkit::ViewController {
public:
    explicit HostingController(ui::View root) : root_(std::move(root)) {}
    std::shared_ptr<HostingView> hostingView();

protected:
    void loadView() override;

private:
    ui::View root_;
};

} // namespace platform::ui
