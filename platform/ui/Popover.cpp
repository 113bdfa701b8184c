#include "platform/ui/Popover.hpp"

#include "platform/appkit/PopoverPlacement.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/Modifier.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"

#include <algorithm>
#include <sstream>

namespace platform::ui {

namespace {

using appkit::Window;

constexpr double kCornerRadius = 10;
constexpr double kArrowWidth = 20;

// Where the popover's arrow stands: the edge of the popover it is on, and its tip's distance
// from the popover's left edge (none: the middle of the edge).
struct Arrow {
    PopoverArrowEdge edge;
    std::optional<double> tipX;
    bool operator==(const Arrow&) const = default;
};

// The popover's outline: a rounded card with the arrow's tip on one edge.
Path popoverOutline(const Rect& r, const Arrow& arrow) {
    const double h = kPopoverArrowHeight;
    const bool top = arrow.edge == PopoverArrowEdge::top;
    const Rect card = top ? Rect::make(r.minX(), r.minY() + h, r.width(), r.height() - h)
                          : Rect::make(r.minX(), r.minY(), r.width(), r.height() - h);
    Path path;
    path.addRoundedRect(card, kCornerRadius);
    const double tip = arrow.tipX ? r.minX() + *arrow.tipX : r.midX();
    const double base = top ? card.minY() : card.maxY();
    path.move({tip - kArrowWidth / 2, base});
    path.addLine({tip, top ? r.minY() : r.maxY()});
    path.addLine({tip + kArrowWidth / 2, base});
    path.closeSubpath();
    return path;
}

// The arrow of a popover placed beside its anchor: on the popover's edge that faces the
// anchor, its tip over the anchor's middle as far as the straight part of that edge reaches.
Arrow arrowOf(const appkit::PopoverPlacement& placed, const Rect& anchor) {
    const double width = placed.frame.width();
    const double inset = kCornerRadius + kArrowWidth / 2;
    const double tip =
        std::max(inset, std::min(anchor.midX() - placed.frame.minX(), width - inset));
    return {placed.edge == appkit::RectEdge::minY ? PopoverArrowEdge::top
                                                  : PopoverArrowEdge::bottom,
            tip == width / 2 ? std::nullopt : std::optional<double>(tip)};
}

// The window of one presented popover, and the monitors that close it.
struct Presentation {
    std::shared_ptr<Window> window;
    std::shared_ptr<HostingView> hosting;
    Arrow arrow{PopoverArrowEdge::top, std::nullopt};
    input::MonitorToken local{};
    input::MonitorToken global{};
    reactive::AnyCancellable anchorClosing;

    ~Presentation() { close(); }
    void close() {
        auto& monitors = input::EventMonitors::shared();
        monitors.removeMonitor(local);
        monitors.removeMonitor(global);
        local = global = {};
        anchorClosing = {};
        if (window) {
            window->close();
            window.reset();
        }
        hosting.reset();
    }
};

class PopoverModifier final : public ModifierImpl {
public:
    PopoverModifier(View anchor, Binding<bool> isPresented, PopoverArrowEdge edge,
                    std::function<View()> content)
        : ModifierImpl(std::move(anchor)), isPresented_(std::move(isPresented)), edge_(edge),
          content_(std::move(content)) {}

    void update(Node& node, Updater& updater) const override {
        ModifierImpl::update(node, updater);
        auto presentation = presentationOf(node);
        if (!isPresented_.get()) {
            presentation->close();
            return;
        }
        if (presentation->hosting) {
            presentation->hosting->setRootView(chrome(presentation->arrow));
        }
    }

    // Each placing shows the popover while its binding says it is presented.
    bool laysOutByInputsAlone(const Node&) const override { return false; }
    void place(Node& node, Rect frame) const override {
        ModifierImpl::place(node, frame);
        if (!isPresented_.get()) {
            return;
        }
        auto presentation = presentationOf(node);
        auto handle = node.handle();
        node.host().queueAfterLayout([this_ = shared(), presentation, handle] {
            if (auto alive = handle.lock(); alive && *alive) {
                this_->show(**alive, *presentation);
            }
        });
    }

    void disappear(Node& node) const override { presentationOf(node)->close(); }

private:
    std::shared_ptr<const PopoverModifier> shared() const {
        return std::make_shared<const PopoverModifier>(*this);
    }

    static std::shared_ptr<Presentation> presentationOf(Node& node) {
        auto& kept = keptAs<std::shared_ptr<Presentation>>(node.data);
        if (!kept) {
            kept = std::make_shared<Presentation>();
        }
        return kept;
    }

    View chrome(const Arrow& arrow) const {
        std::ostringstream kind;
        kind << "popover:" << (arrow.edge == PopoverArrowEdge::top ? "top" : "bottom") << ':'
             << arrow.tipX.value_or(-1);
        const Shape outline(kind.str(),
                            [arrow](const Rect& r) { return popoverOutline(r, arrow); });
        return content_()
            .padding(arrow.edge == PopoverArrowEdge::top ? Edge::top : Edge::bottom,
                     kPopoverArrowHeight)
            .background(Color::system(SystemColor::windowBackground))
            .clipShape(outline);
    }

    // Opens the window when needed and places it beside the anchor, inside the visible frame
    // of the anchor's screen: below the anchor for an arrow on top (above for one below) where
    // it fits, else on the other side where it fits or there is more room, moved as little as
    // it takes. The arrow turns to face the anchor.
    void show(Node& node, Presentation& presentation) const {
        auto* anchorView = HostingView::hostingViewOf(node.host());
        auto anchorWindow = anchorView ? anchorView->window() : nullptr;
        if (!anchorWindow || !anchorWindow->isVisible()) {
            return;
        }
        if (!presentation.window) {
            open(presentation, *anchorWindow);
        }
        const Rect anchor = anchorView->screenRect(node.frame());
        const auto preferred =
            edge_ == PopoverArrowEdge::top ? appkit::RectEdge::minY : appkit::RectEdge::maxY;
        const auto placed =
            appkit::PopoverPlacement::beside(anchor, presentation.window->frame().size, preferred,
                                             appkit::PopoverPlacement::roomAround(*anchorWindow));
        presentation.window->setFrameOrigin(placed.frame.origin);
        if (const Arrow arrow = arrowOf(placed, anchor); arrow != presentation.arrow) {
            presentation.arrow = arrow;
            presentation.hosting->setRootView(chrome(arrow));
        }
        presentation.window->orderFrontRegardless();
    }

    // The popover closes with the window of its anchor, as a dismissal.
    void open(Presentation& presentation, const Window& anchorWindow) const {
        auto window = std::make_shared<Window>(Rect{}, appkit::StyleMask::borderless);
        window->setLevel(appkit::WindowLevel::popUpMenu);
        window->setOpaque(false);
        window->setBackgroundColor(appkit::Color::clear());
        window->setReleasedWhenClosed(false);
        window->setAccessibilityRole(appkit::AccessibilityRole::popover);
        presentation.arrow = Arrow{edge_, std::nullopt};
        auto controller = std::make_shared<HostingController>(chrome(presentation.arrow));
        window->setContentViewController(controller);
        presentation.hosting = controller->hostingView();
        presentation.window = window;
        const int number = window->windowNumber();
        auto binding = isPresented_;
        const auto mouseDowns = input::maskOf(input::EventType::leftMouseDown) |
                                input::maskOf(input::EventType::rightMouseDown);
        auto& monitors = input::EventMonitors::shared();
        presentation.local = monitors.addLocalMonitor(
            mouseDowns,
            [number, binding](const input::InputEvent& event) -> std::optional<input::InputEvent> {
                if (event.windowNumber == number) {
                    return event;
                }
                binding.set(false);
                return std::nullopt;
            });
        presentation.global = monitors.addGlobalMonitor(
            mouseDowns, [binding](const input::InputEvent&) { binding.set(false); });
        presentation.anchorClosing = notify::NotificationCenter::defaultCenter().addObserver(
            Window::willCloseNotification, &anchorWindow,
            [binding](const notify::Notification&) { binding.set(false); });
    }

    Binding<bool> isPresented_;
    PopoverArrowEdge edge_;
    std::function<View()> content_;
};

} // namespace

View popover(View anchor, Binding<bool> isPresented, PopoverArrowEdge arrowEdge,
             std::function<View()> content) {
    return View(std::make_shared<const PopoverModifier>(std::move(anchor), std::move(isPresented),
                                                        arrowEdge, std::move(content)));
}

} // namespace platform::ui
