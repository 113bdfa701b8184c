/*
 * Places a view tree's host inside a desktop view. It registers each hosting view in a
 * process-wide map, so other code can find it from its host. Pointer events are turned into host
 * points with y flipped. Whenever the host asks to be drawn, the view fits itself and its window
 * to the host's fitting size. Native views go in as subviews, and they are held weakly in a
 * waiting list until the view is owned by a shared pointer. The controller creates the view in
 * `loadView`.
 */
#include "platform/ui/HostingView.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/Gesture.hpp"

#include <cairo.h>
#include <cmath>

namespace platform::ui {

namespace {
std::map<const ViewHost*, HostingView*>& hostingViews() {
    // The map is allocated and never freed, so destructors that run at exit still find it alive.
    static auto* views = new std::map<const ViewHost*, HostingView*>;
    return *views;
}
} // namespace

HostingView* HostingView::hostingViewOf(const ViewHost& host) {
    auto it = hostingViews().find(&host);
    return it == hostingViews().end() ? nullptr : it->second;
}

HostingView::HostingView(ui::View root) : host_(std::make_unique<ViewHost>(std::move(root))) {
    // The entry is removed in the destructor, before `host_` is destroyed.
    hostingViews()[host_.get()] = this;
    // The host hears of the appearance at start only when it is not aqua.
    if (auto name = appkit::Application::shared().effectiveAppearance().name;
        name != appkit::Appearance::aqua) {
        host_->setAppearance(name);
    }
    setFrame(Rect{{0, 0}, host_->size()});
    host_->setNeedsDisplayHandler([this] { contentChanged(); });
    themeObserver_ = notify::NotificationCenter::distributedCenter().addObserver(
        appkit::Application::themeChangedNotification, nullptr, [this](const auto&) {
            host_->setAppearance(appkit::Application::shared().effectiveAppearance().name);
        });
    // Hover follows the pointer's moves over this view's window, as a tracking area would;
    // its coming onto the window and leaving it arrive as the window's own events.
    hoverMonitor_ = input::EventMonitors::shared().addLocalMonitor(
        input::maskOf(input::EventType::mouseMoved),
        [this](const input::InputEvent& event) -> std::optional<input::InputEvent> {
            // Held for the call: what the tree does on hover may replace this view.
            const auto self = weak_from_this().lock();
            // Moves in other windows are ignored, and each event is passed on unchanged.
            if (auto w = window(); w && event.windowNumber == w->windowNumber()) {
                host_->mouseMoved(toHost(event.locationInWindow));
            }
            return event;
        });
}

HostingView::~HostingView() {
    hostingViews().erase(host_.get());
    input::EventMonitors::shared().removeMonitor(hoverMonitor_);
}

void HostingView::setRootView(ui::View root) {
    host_->setRootView(std::move(root));
    host_->update();
}

void HostingView::setMaximumSize(std::optional<Size> size) {
    host_->setMaximumSize(size);
    host_->update();
}

// The content's ideal size is the view's size; a window whose content view this is grows
// and shrinks with it (which tells the window's observers that it resized).
void HostingView::contentChanged() {
    adoptWaitingViews();
    setNeedsDisplay(true);
    const Size fitting = host_->fittingSize();
    // When the size is unchanged, only a redraw is asked for.
    if (fitting == frame().size) {
        return;
    }
    setFrame(Rect{frame().origin, fitting});
    auto w = window();
    // The window is resized only when this view is its content view.
    if (w && w->contentView().get() == this) {
        w->setContentSize(fitting);
    }
}

void HostingView::viewDidMoveToWindow() {
    if (!window()) {
        // Leaving a window makes the host give up its key responder.
        host_->takeKeyResponder();
    }
    adoptWaitingViews();
}

void HostingView::carryNativeView(const std::shared_ptr<appkit::View>& view) {
    // Before a shared pointer owns this view, the native view waits in a weak list until
    // `adoptWaitingViews` adds it.
    if (weak_from_this().expired()) {
        waiting_.push_back(view);
    } else {
        addSubview(view);
    }
}

void HostingView::dropNativeView(const std::shared_ptr<appkit::View>& view) {
    // The view leaves the waiting list, and it leaves the subviews only when this view is its
    // superview.
    std::erase_if(waiting_, [&view](const auto& w) { return w.lock() == view; });
    if (view->superview().get() == this) {
        view->removeFromSuperview();
    }
}

void HostingView::adoptWaitingViews() {
    if (waiting_.empty() || weak_from_this().expired()) {
        return;
    }
    // The list is moved out and cleared, since a moved-from vector is left in an unspecified
    // state. Views that were released in the meantime are skipped below.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const auto& weak : waiting) {
        if (auto view = weak.lock()) {
            addSubview(view);
        }
    }
}

Rect HostingView::screenRect(const Rect& r) const {
    const auto w = window();
    if (!w) {
        return r;
    }
    const Rect& h = frame();
    // A host rect (y down) becomes screen coordinates (y up). With a window at (200, 100), this
    // view at (0, 0) with height 300, and r = (10, 20, 50, 40), maxY is 60, giving (210, 100 + 300
    // − 60 = 340, 50, 40).
    return Rect::make(w->frame().minX() + h.minX() + r.minX(),
                      w->frame().minY() + h.minY() + h.height() - r.maxY(), r.width(), r.height());
}

ui::Point HostingView::toHost(ui::Point p) const {
    // The window's y is flipped against the view's height: with height 300, a window y of 280
    // becomes host y 20.
    return {p.x, frame().height() - p.y};
}

bool HostingView::takesMouseDown(const appkit::Event& event) {
    for (Node* n : host_->hitTest(toHost(event.locationInWindow))) {
        // The press is taken only when some node under it handles gestures and is enabled in its
        // environment.
        if (dynamic_cast<const GestureHandler*>(&n->view()) && n->environment().isEnabled) {
            return true;
        }
    }
    return false;
}

void HostingView::mouseEvent(const appkit::Event& event) {
    const Point p = toHost(event.locationInWindow);
    switch (event.type) {
    case appkit::EventType::leftMouseDown:
        tracking_ = true;
        host_->mouseDown(p);
        break;
    case appkit::EventType::leftMouseDragged:
        host_->mouseDragged(p);
        break;
    case appkit::EventType::leftMouseUp:
        tracking_ = false;
        host_->mouseUp(p);
        break;
    case appkit::EventType::scrollWheel:
        host_->scrollWheel(p, event);
        break;
    // Entering the view counts as a move to the entry point, so hover state is brought up to date
    // at once.
    case appkit::EventType::mouseEntered:
        host_->mouseMoved(p);
        break;
    case appkit::EventType::mouseExited:
        host_->mouseExited();
        break;
    default:
        break;
    }
}

render::Image HostingView::renderImage(double scale) {
    return host_->renderImage(scale);
}

void HostingView::draw(render::Canvas& canvas, const render::Image* backdrop, Point origin) {
    host_->draw(canvas, backdrop, origin);
}

std::optional<appkit::View::DrawnChange> HostingView::lastDrawnChange() const {
    // The host's count of frames drawn is paired with its last drawn change.
    return DrawnChange{host_->framesDrawn(), host_->lastDrawnChange()};
}

void HostingView::backdropUnchanged() {
    host_->backdropUnchanged();
}

std::shared_ptr<HostingView> HostingController::hostingView() {
    return std::static_pointer_cast<HostingView>(view());
}

void HostingController::loadView() {
    setView(std::make_shared<HostingView>(root_));
}

} // namespace platform::ui
