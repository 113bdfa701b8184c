/*
 * Holds the process-wide application state. activate and resignActive flip the active flag and,
 * only on a real change, tell the event monitors and post a notification. The window list holds
 * weak pointers, pruned on registration and filtered on read. forgetWindows clears each window's
 * presentation and the key and main window.
 */
#include "platform/appkit/Application.hpp"

#include "platform/appkit/ResponderChain.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/notify/NotificationCenter.hpp"

#include <algorithm>
#include <cstdlib>

namespace platform::appkit {

Application& Application::shared() {
    // The instance is allocated once and never destroyed, so it stays usable during static
    // teardown.
    static auto* application = new Application;
    return *application;
}

Application::Application() : terminationHandler_([] { std::exit(0); }) {
    installKeyEquivalentHandling();
}

void Application::activate(bool /*ignoringOtherApps*/) {
    // Frontmost is set on every call, even when already active. The flag update and the
    // notification happen only on the inactive-to-active change.
    Workspace::shared().setFrontmost(Workspace::shared().currentApplication());
    if (active_) {
        return;
    }
    active_ = true;
    input::EventMonitors::shared().setApplicationActive(true);
    notify::NotificationCenter::defaultCenter().post(didBecomeActiveNotification, this);
}

void Application::deactivate() {
    // Frontmost is cleared only if this application holds it, so another application at the front
    // stays there.
    if (auto front = Workspace::shared().frontmostApplication();
        front && *front == Workspace::shared().currentApplication()) {
        Workspace::shared().setFrontmost(std::nullopt);
    }
    resignActive();
}

void Application::resignActive() {
    if (!active_) {
        return;
    }
    active_ = false;
    input::EventMonitors::shared().setApplicationActive(false);
    notify::NotificationCenter::defaultCenter().post(didResignActiveNotification, this);
}

void Application::terminate() {
    notify::NotificationCenter::defaultCenter().post(willTerminateNotification, this);
    // After an empty handler is set, terminate only posts the notification.
    if (terminationHandler_) {
        terminationHandler_();
    }
}

void Application::setTerminationHandler(std::function<void()> handler) {
    terminationHandler_ = std::move(handler);
}

Appearance Application::effectiveAppearance() const {
    return WindowServer::shared().systemAppearance();
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> result;
    for (const auto& weak : windows_) {
        if (auto window = weak.lock()) {
            result.push_back(window);
        }
    }
    return result;
}

void Application::registerWindow(const std::shared_ptr<Window>& window) {
    // Expired entries are pruned on each registration. Registering the same window twice adds it
    // twice.
    std::erase_if(windows_, [](const auto& weak) { return weak.expired(); });
    windows_.push_back(window);
}

void Application::forgetWindows() {
    // Loops over a snapshot of live windows, so windows that have already expired are skipped.
    for (const auto& window : windows()) {
        window->forgetPresentation();
    }
    keyWindow_.reset();
    mainWindow_.reset();
}

} // namespace platform::appkit
