#include "platform/ui/Popover.hpp"

#include "platform/appkit/Window.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/Modifier.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"

namespace platform::ui {

namespace {

using appkit::Window;

constexpr double kCornerRadius = 10;
constexpr double kArrowWidth = 20;

// The popover's outline: a rounded card with the arrow's tip centred on one edge.
Path popoverOutline(const Rect& r, PopoverArrowEdge edge) {
    const double h = kPopoverArrowHeight;
    const bool top = edge == PopoverArrowEdge::top;
    const Rect card = top ? Rect::make(r.minX(), r.minY() + h, r.width(), r.height() - h)
                          : Rect::make(r.minX(), r.minY(), r.width(), r.height() - h);
    Path path;
    path.addRoundedRect(card, kCornerRadius);
    const double mid = r.midX();
    const double base = top ? card.minY() : card.maxY();
    path.move({mid - kArrowWidth / 2, base});
    path.addLine({mid, top ? r.minY() : r.maxY()});
    path.addLine({mid + kArrowWidth / 2, base});
    path.closeSubpath();
    return path;
}

// The window of one presented popover, and the monitors that close it.
struct Presentation {
    std::shared_ptr<Window> window;
    std::shared_ptr<HostingView> hosting;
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
            presentation->hosting->setRootView(chrome());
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

    View chrome() const {
        const auto edge = edge_;
        const Shape outline("popover", [edge](const Rect& r) { return popoverOutline(r, edge); });
        const bool top = edge == PopoverArrowEdge::top;
        return content_()
            .padding(top ? Edge::top : Edge::bottom, kPopoverArrowHeight)
            .background(Color::system(SystemColor::windowBackground))
            .clipShape(outline);
    }

    // Opens the window when needed and hangs it from the anchor's edge.
    void show(Node& node, Presentation& presentation) const {
        auto* anchorView = HostingView::hostingViewOf(node.host());
        auto anchorWindow = anchorView ? anchorView->window() : nullptr;
        if (!anchorWindow || !anchorWindow->isVisible()) {
            return;
        }
        if (!presentation.window) {
            open(presentation, *anchorWindow);
        }
        const Rect anchor = node.frame();
        const Rect host = anchorView->frame();
        const Rect screenFrame = anchorWindow->frame();
        const Size size = presentation.window->frame().size;
        const double midX = screenFrame.minX() + host.minX() + anchor.midX();
        // Host coordinates run top-down; the window's bottom-left.
        const double anchorTop = screenFrame.minY() + host.minY() + host.height() - anchor.minY();
        const double anchorBottom = anchorTop - anchor.height();
        const double y = edge_ == PopoverArrowEdge::top ? anchorBottom - size.height : anchorTop;
        presentation.window->setFrameOrigin({midX - size.width / 2, y});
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
        auto controller = std::make_shared<HostingController>(chrome());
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
