#pragma once

#include "app-frame/NotificationPanel.hpp"
#include "platform/appkit/Appearance.hpp"
#include "platform/appkit/ResponderChain.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/ObservableObject.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/ui/View.hpp"
#include "ui-kit/EnvState.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

class StatusBarController;

// The application delegate of the library's frame. A product derives from it, sets the
// panel content and the accent colour, and calls the base launch from its own. The base
// owns the menu-bar side: it becomes the current delegate, counts launches, installs the
// crash-restart handlers when asked to, makes the status-bar controller around the content,
// announces screen changes as "MainScreenChanged", connects the modifier-key hotkey manager, opens
// the panel once after the very first launch, and shows the panel when the application is activated
// while the status-bar icon is hidden. As the last responder before the application it answers
// "hidePopover:". Main thread only.
class KelvaraAppDelegate : public platform::reactive::ObservableObject,
                           public platform::appkit::ActionResponder,
                           public std::enable_shared_from_this<KelvaraAppDelegate> {
public:
    KelvaraAppDelegate() = default;
    ~KelvaraAppDelegate() override = default;
    KelvaraAppDelegate(const KelvaraAppDelegate&) = delete;
    KelvaraAppDelegate& operator=(const KelvaraAppDelegate&) = delete;

    platform::reactive::Published<bool> showPopoverOnSpecialKey{true, this};
    bool initialized = false;
    // The delegate's own environment object; the status-bar controller keeps its delayed
    // panel teardown in its menuHideTask.
    std::shared_ptr<EnvState> env = std::make_shared<EnvState>(false, true);
    // Relaunch the program after a fatal signal or an uncaught exception (installed by the
    // launch).
    bool shouldRestartOnCrash = false;
    bool showPopoverOnFirstLaunch = true;
    std::shared_ptr<StatusBarController> statusBar;
    platform::reactive::CancellableSet observers;
    std::function<void()> onFinishLaunching;
    std::optional<platform::ui::View> contentView;
    std::optional<platform::ui::Color> accentColor;

    // Makes this the application's delegate: its activation callbacks and its place in the
    // responder chain. The launch itself is started by the caller.
    void connectToApplication();

    virtual void applicationDidFinishLaunching();
    virtual void applicationDidBecomeActive();
    virtual void applicationDidResignActive() {}
    virtual void appearanceChanged(const platform::appkit::Appearance&) {}
    virtual void initObservers();
    // Called by the status-bar controller instead of showing the panel while its
    // allowPopover is false.
    virtual void panelFallback() {}
    virtual void hidePopover();
    virtual void initMenubar();

    // Shows a notification card (the title as a heading line, then the lines, and a button
    // for each title given) at the top right of the main screen without activating the
    // application, replacing any card still shown, and closes it after `closeAfterMs`
    // milliseconds. The action hears true for the positive button, false for the negative.
    virtual void showNotification(const std::string& title, const std::vector<std::string>& lines,
                                  std::optional<std::string> yesButtonText,
                                  std::optional<std::string> noButtonText, int64_t closeAfterMs,
                                  std::function<void(bool)> action);
    void closeNotification();
    const std::shared_ptr<NotificationPanel>& notifications() const { return notifications_; }

    void toggleOnSpecialKey();
    void showOnFirstLaunch();
    bool tryToPerform(const std::string& action, const void* sender) override;

private:
    platform::reactive::CancellableSet applicationObservers_;
    std::shared_ptr<NotificationPanel> notifications_ = std::make_shared<NotificationPanel>();
};

// The delegate whose launch ran last; none before any launch.
std::shared_ptr<KelvaraAppDelegate> currentAppDelegate();
void setCurrentAppDelegate(std::shared_ptr<KelvaraAppDelegate> delegate);

} // namespace kelvara
