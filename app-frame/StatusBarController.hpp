#pragma once

#include "foundation/Atomic.hpp"
#include "foundation/PanelWindow.hpp"
#include "foundation/ScreenCorner.hpp"
#include "hotkeys/kelvara/GlobalEventMonitor.hpp"
#include "hotkeys/kelvara/LocalEventMonitor.hpp"
#include "platform/appkit/ResponderChain.hpp"
#include "platform/appkit/StatusBar.hpp"
#include "platform/appkit/WindowDelegate.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/ObservableObject.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvara {

class StatusBarController;

// The delegate of the status item's own window: keeps a shown panel under the item when the
// item moves.
class StatusBarDelegate final : public platform::appkit::WindowDelegate {
public:
    std::shared_ptr<StatusBarController> statusBarController;
    void windowDidMove(const platform::notify::Notification&) override;
};

// Owns the status-bar item and the floating panel with the product's content. A click on
// the item toggles the panel, which opens right under the item (kept inside the main
// screen's visible frame), or centred on the pointer while the icon is hidden; at its
// content's size each time it is shown, but never larger than the visible frame of the screen
// it opens on, and kept inside it; with no screen, it is not shown. The panel
// closes on a click outside the application, a change of space, "closePopover", "Close
// Window" or its close button, and a closed panel is torn down 2000 ms later unless it is
// shown again first. The controller also tracks drags of the panel across screens and
// installs the application's "Edit" main menu. Main thread only.
class StatusBarController : public platform::reactive::ObservableObject,
                            public platform::appkit::WindowDelegate,
                            public platform::appkit::ActionResponder,
                            public std::enable_shared_from_this<StatusBarController> {
public:
    using Point = platform::Point;

    static std::shared_ptr<StatusBarController> make(std::function<platform::ui::View()> view,
                                                     const std::string& image);
    StatusBarController(std::function<platform::ui::View()> view, const std::string& image);
    ~StatusBarController() override;

    std::function<platform::ui::View()> view;
    platform::reactive::AnyCancellable screenObserver;
    platform::reactive::CancellableSet observers;
    platform::appkit::StatusItemPtr statusItem;
    Atomic<bool> popoverShownAtLeastOnce{false};
    Atomic<bool> shouldLeavePopoverOpen{false};
    Atomic<bool> shouldDestroyWindowOnClose{true};
    platform::reactive::Published<Point> storedPosition{{0, 0}, this};
    std::function<void(const std::shared_ptr<PanelWindow>&)> onWindowCreation;
    bool centerOnScreen = false;
    std::optional<ScreenCorner> screenCorner;
    std::optional<double> margin;
    Atomic<bool> changedWindowScreen{false};
    Atomic<bool> draggingWindow{false};
    bool allowPopover = true;
    std::shared_ptr<LocalEventMonitor> dragEventMonitorLocal;
    std::shared_ptr<GlobalEventMonitor> dragEventMonitorGlobal;
    std::shared_ptr<StatusBarDelegate> delegate;
    platform::appkit::StatusBar* statusBar = &platform::appkit::StatusBar::system();
    std::shared_ptr<GlobalEventMonitor> eventMonitor;

    // The panel; storing one makes this its delegate, shuts the previous one down, follows
    // its screen changes and runs onWindowCreation.
    const std::shared_ptr<PanelWindow>& window() const { return window_; }
    void setWindow(std::shared_ptr<PanelWindow> panel);
    bool isPanelVisible() const { return window_ && window_->isVisible(); }

    // The panel's origin under the item; none when centred or when something is missing.
    std::optional<Point> position();

    void statusItemClick();
    void toggle();
    void showIfHidden();
    void showPopover();
    void hidePopover();
    void makeMainMenu();

    // Input (the drag monitors, the outside-click monitor, the panel's screen changes).
    void dragMonitor(const platform::appkit::Event& event);
    void globalDragMonitor();
    void windowScreenChanged();
    void outsideClick(const platform::appkit::Event& event);

    void windowWillClose(const platform::notify::Notification&) override;
    bool tryToPerform(const std::string& action, const void* sender) override;

private:
    void setUp(const std::string& image);
    void observeNotifications();
    void makeMonitors();
    void hideMenubarIconChanged(bool hidden, const std::string& image);
    void destroyWindow();
    void endDrag();
    PanelShowOptions showOptions(std::optional<Point> point) const;
    std::optional<platform::Rect> panelRoom(bool fromItem) const;
    void fitPanelInto(const platform::Rect& room);

    std::shared_ptr<PanelWindow> window_;
};

} // namespace kelvara
