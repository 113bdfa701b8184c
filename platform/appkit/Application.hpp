#pragma once

#include "platform/appkit/Appearance.hpp"
#include "platform/appkit/Event.hpp"
#include "platform/appkit/Menu.hpp"
#include "platform/reactive/Subject.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::appkit {

class Window;

// The application object: active state, windows, main menu, appearance, termination.
// Main thread only.
class Application {
public:
    static constexpr const char* didBecomeActiveNotification =
        "NSApplicationDidBecomeActiveNotification";
    static constexpr const char* didResignActiveNotification =
        "NSApplicationDidResignActiveNotification";
    static constexpr const char* willTerminateNotification =
        "NSApplicationWillTerminateNotification";
    static constexpr const char* didChangeScreenParametersNotification =
        "NSApplicationDidChangeScreenParametersNotification";
    static constexpr const char* themeChangedNotification =
        "AppleInterfaceThemeChangedNotification";

    static Application& shared();

    bool isActive() const { return active_; }
    // Makes this the front application; `ignoringOtherApps` brings it forward even while
    // the user works in another application.
    void activate(bool ignoringOtherApps);
    void deactivate();
    // Posts the will-terminate notification, then runs the termination handler (by default:
    // the process exits with status 0).
    void terminate();
    void setTerminationHandler(std::function<void()> handler);

    // The main menu; replacing it is announced to the publisher (current value first).
    MenuPtr mainMenu() const { return mainMenu_.value(); }
    void setMainMenu(MenuPtr menu) { mainMenu_.send(std::move(menu)); }
    reactive::Publisher<MenuPtr> mainMenuPublisher() const { return mainMenu_.publisher(); }

    Appearance effectiveAppearance() const;

    // Windows the window server has seen from this application and that still exist.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    std::shared_ptr<Window> mainWindow() const { return mainWindow_.lock(); }
    // The event being dispatched now (the last one dispatched), none before the first.
    std::optional<Event> currentEvent() const { return currentEvent_.value(); }
    // Observes the current event: its value now first, then every event dispatched.
    reactive::Publisher<std::optional<Event>> currentEventPublisher() const {
        return currentEvent_.publisher();
    }

    // Kept up to date by the windows and the window server.
    void registerWindow(const std::shared_ptr<Window>& window);
    void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }
    void setMainWindow(const std::shared_ptr<Window>& window) { mainWindow_ = window; }
    void setCurrentEvent(const Event& event) { currentEvent_.send(event); }
    uint64_t nextOrderStamp() { return ++orderStamp_; }
    // Another application came to the front: this one resigns.
    void resignActive();
    // The client session ended: the window server holds no window of this application.
    void forgetWindows();

private:
    Application();

    bool active_ = false;
    std::function<void()> terminationHandler_;
    reactive::CurrentValueSubject<MenuPtr> mainMenu_{std::make_shared<Menu>()};
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
    std::weak_ptr<Window> mainWindow_;
    reactive::CurrentValueSubject<std::optional<Event>> currentEvent_{std::nullopt};
    uint64_t orderStamp_ = 0;
};

} // namespace platform::appkit
