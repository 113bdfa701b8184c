/*
 * Puts status items in the primary screen's menu bar. Each item is a clear, borderless,
 * status-bar-level window whose content view draws the item's image and whose mouse-down runs the
 * item's action. The singleton bar owns the items in order. It lays them out leftwards from the
 * right margin whenever an item is added, removed, shown or hidden, and when the screen parameters
 * change. Hidden items, and every item when there is no menu bar, have their windows ordered out.
 */
#include "platform/appkit/StatusBar.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/render/Symbols.hpp"

#include <algorithm>

namespace platform::appkit {

namespace {

bool isDark(const Appearance& appearance) {
    return appearance.name == Appearance::darkAqua || appearance.name == Appearance::vibrantDark;
}

// Draws the button's image centred in the button; a template image in the menu bar's text
// colour of the system appearance.
class StatusBarButtonView final : public View {
public:
    explicit StatusBarButtonView(const StatusBarButton& button) : button_(button) {}
    void draw(render::Canvas& canvas, const render::Image*, Point) override {
        const auto& image = button_.image();
        if (!image) {
            return;
        }
        const auto w = window();
        // The icon is centred in the whole window when there is one, else in the view's own
        // bounds.
        const Rect slot = w ? Rect{{0, 0}, w->frame().size} : bounds();
        const Rect icon =
            Rect::make(slot.midX() - image->size.width / 2, slot.midY() - image->size.height / 2,
                       image->size.width, image->size.height);
        const bool dark = isDark(WindowServer::shared().systemAppearance());
        // A plain image is drawn black. A template image is drawn white under a dark system
        // appearance and 85% black otherwise.
        const graphics::RGBA ink = !image->isTemplate ? graphics::RGBA{0, 0, 0, 1}
                                   : dark             ? graphics::RGBA{1, 1, 1, 1}
                                                      : graphics::RGBA{0, 0, 0, 0.85};
        render::Symbols::draw(canvas, image->symbol, icon, ink, graphics::FontWeight::regular);
    }

private:
    const StatusBarButton& button_;
};

// The window of a status-bar button: clear, above the menu bar, and a press runs the
// button's action.
class StatusBarWindow final : public Window {
public:
    explicit StatusBarWindow(const StatusBarButton& button)
        : Window(Rect{}, StyleMask::borderless), button_(button) {
        setLevel(WindowLevel::statusBar);
        setOpaque(false);
        setBackgroundColor(Color::clear());
        setHasShadow(false);
        setReleasedWhenClosed(false);
        setCollectionBehavior(CollectionBehavior::canJoinAllSpaces |
                              CollectionBehavior::stationary);
        setContentView(std::make_shared<StatusBarButtonView>(button));
    }
    void mouseDown(const Event&) override { button_.performClick(); }

private:
    const StatusBarButton& button_;
};

} // namespace

void StatusBarButton::performClick() const {
    if (action_) {
        // Calling a copy keeps the callable alive even if it calls setAction while it runs.
        auto action = action_; // the action may replace itself
        action();
    }
}

Rect StatusBarButton::frame() const {
    return window_ ? Rect{{0, 0}, window_->frame().size} : Rect{};
}

StatusItem::StatusItem(double length) : length_(length) {
    // The window is made together with the button, so placeAt has a window to move from the start.
    button_.window_ = std::make_shared<StatusBarWindow>(button_);
}

void StatusItem::setVisible(bool visible) {
    if (visible_ == visible) {
        return;
    }
    visible_ = visible;
    StatusBar::system().layout();
}

void StatusItem::placeAt(std::optional<Rect> frame) {
    auto& window = button_.window_;
    if (!frame || !visible_) {
        window->orderOut();
        return;
    }
    // The frame and ordering are touched only when they differ, so a layout that changes nothing
    // leaves the windows alone.
    if (window->frame() != *frame) {
        window->setFrame(*frame);
    }
    if (!window->isVisible()) {
        window->orderFrontRegardless();
    }
}

StatusBar& StatusBar::system() {
    static auto* bar = new StatusBar;
    return *bar;
}

StatusBar::StatusBar() {
    // The bar is never destroyed, so the captured this stays valid for as long as the observer is
    // kept.
    screenObserver_ = notify::NotificationCenter::defaultCenter().addObserver(
        Application::didChangeScreenParametersNotification, nullptr,
        [this](const notify::Notification&) { layout(); });
}

double StatusBar::thickness() const {
    const auto layouts = WindowServer::shared().screenLayouts();
    // Example: a 24-high menu bar gives 21; the result never drops below 0.
    return layouts.empty() ? 0 : std::max(0.0, layouts.front().menuBarHeight - 3);
}

std::optional<Rect> StatusBar::menuBarFrame() const {
    const auto layouts = WindowServer::shared().screenLayouts();
    if (layouts.empty() || layouts.front().menuBarHeight <= 0) {
        return std::nullopt;
    }
    const auto& primary = layouts.front();
    const double height = primary.menuBarHeight;
    // Within the primary screen, its height minus the bar height gives the bar's bottom; a
    // 1440×900 screen with a 24 bar gives (0, 876, 1440, 24).
    return Rect::make(primary.frameTopLeft.minX(), primary.frameTopLeft.height() - height,
                      primary.frameTopLeft.width(), height);
}

StatusItemPtr StatusBar::statusItem(double length) {
    auto item = std::make_shared<StatusItem>(length);
    items_.push_back(item);
    layout();
    return item;
}

void StatusBar::removeStatusItem(const StatusItemPtr& item) {
    // Removing an item that is not in the list still orders its window out and lays the bar out
    // again.
    std::erase(items_, item);
    if (item) {
        item->placeAt(std::nullopt);
    }
    layout();
}

void StatusBar::layout() {
    const auto bar = menuBarFrame();
    // Each item takes the space left of the previous one, so the first, oldest item is rightmost.
    double right = bar ? bar->maxX() - rightMargin : 0;
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        auto& item = **it;
        if (!bar || !item.isVisible()) {
            item.placeAt(std::nullopt);
            continue;
        }
        // Any negative length, square or variable, takes the thickness plus 4. Example: with a bar
        // maxX of 1440 and a thickness of 21, an item of length 30 gets 1400..1430 and a variable
        // item after it gets 1375..1400.
        const double width = item.length() >= 0 ? item.length() : thickness() + 4;
        right -= width;
        item.placeAt(Rect::make(right, bar->minY(), width, bar->height()));
    }
}

} // namespace platform::appkit
