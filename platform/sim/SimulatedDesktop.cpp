#include "platform/sim/SimulatedDesktop.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <csignal>
#include <cstdlib>
#include <thread>

namespace platform::sim {

using appkit::Application;
using appkit::Workspace;
using notify::NotificationCenter;

namespace {

// The signals that end a process without its cooperation but let a handler run.
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void announceScreenParameters() {
    runtime::MainExecutor::shared().post([] {
        NotificationCenter::defaultCenter().post(Application::didChangeScreenParametersNotification,
                                                 &Application::shared());
    });
}

} // namespace

SimulatedDesktop& SimulatedDesktop::shared() {
    static auto* desktop = new SimulatedDesktop;
    return *desktop;
}

SimulatedDesktop::SimulatedDesktop() {
    installExitHandlers();
}

void SimulatedDesktop::installExitHandlers() {
    std::atexit(&SimulatedDesktop::endSessionAtExit);
    for (int signal : kTerminationSignals) {
        std::signal(signal, &SimulatedDesktop::endSessionOnSignal);
    }
}

void SimulatedDesktop::endSessionAtExit() {
    shared().endClientSession();
}

// A signal may arrive while the state is locked: the handler then leaves that part alone
// rather than deadlock. Afterwards the signal takes its default course.
void SimulatedDesktop::endSessionOnSignal(int signal) {
    auto& desktop = shared();
    if (!desktop.sessionEnded_.exchange(true)) {
        desktop.displays_.tryRestoreColorSyncSettings();
        desktop.windowServer_.tryRemoveAll();
        desktop.runSessionEndHooks();
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

displays::DisplayID SimulatedDesktop::plugDisplay(DisplaySetup spec) {
    const auto id = displays_.plug(std::move(spec));
    announceScreenParameters();
    return id;
}

bool SimulatedDesktop::unplugDisplay(displays::DisplayID id) {
    const bool removed = displays_.unplug(id);
    if (removed) {
        announceScreenParameters();
    }
    return removed;
}

void SimulatedDesktop::movePointer(Point location) {
    displays_.setPointer(location);
}

std::optional<int> SimulatedDesktop::mouseEvent(appkit::EventType type, uint64_t modifierFlags) {
    appkit::Event event;
    event.type = type;
    event.modifierFlags = modifierFlags;
    event.clickCount = 1;
    return deliverMouseEvent(event);
}

// A mouse event over one of the application's windows passes the application's local
// monitors and then reaches that window; anywhere else it belongs to another application,
// and only the global monitors see it.
std::optional<int> SimulatedDesktop::deliverMouseEvent(appkit::Event event) {
    auto& monitors = input::EventMonitors::shared();
    event.locationOnScreen = pointer();
    event.timestamp = static_cast<double>(runtime::MainExecutor::shared().now()) / 1e9;
    const auto number = windowServer_.windowForMouse(event.locationOnScreen);
    std::shared_ptr<appkit::Window> target;
    for (const auto& window : Application::shared().windows()) {
        if (number && window->windowNumber() == *number) {
            target = window;
        }
    }
    if (!target) {
        monitors.dispatchToOtherApplication(event);
        return std::nullopt;
    }
    event.windowNumber = *number;
    event.locationInWindow = {event.locationOnScreen.x - target->frame().minX(),
                              event.locationOnScreen.y - target->frame().minY()};
    auto passed = monitors.dispatchToApplication(event);
    if (passed) {
        target->sendEvent(*passed);
    }
    return number;
}

std::optional<int> SimulatedDesktop::click() {
    mouseEvent(appkit::EventType::leftMouseDown);
    return mouseEvent(appkit::EventType::leftMouseUp);
}

std::optional<int> SimulatedDesktop::scroll(double deltaX, double deltaY) {
    appkit::Event event;
    event.scrollingDeltaX = event.deltaX = deltaX;
    event.scrollingDeltaY = event.deltaY = deltaY;
    return scrollEvent(event);
}

std::optional<int> SimulatedDesktop::scrollEvent(appkit::Event record) {
    record.type = appkit::EventType::scrollWheel;
    return deliverMouseEvent(record);
}

int32_t SimulatedDesktop::startApplication(std::optional<std::string> bundleIdentifier,
                                           std::string name, bool activate) {
    const appkit::RunningApplication application{nextProcessIdentifier_++,
                                                 std::move(bundleIdentifier), std::move(name)};
    Workspace::shared().launched(application);
    if (activate) {
        Workspace::shared().setFrontmost(application);
        Application::shared().resignActive();
    }
    return application.processIdentifier;
}

bool SimulatedDesktop::quitApplication(int32_t processIdentifier) {
    const auto running = Workspace::shared().runningApplications();
    const bool found = std::any_of(running.begin(), running.end(), [&](const auto& a) {
        return a.processIdentifier == processIdentifier;
    });
    if (found) {
        Workspace::shared().terminated(processIdentifier);
    }
    return found;
}

void SimulatedDesktop::setAppearance(const appkit::Appearance& appearance) {
    windowServer_.setSystemAppearance(appearance);
    NotificationCenter::distributedCenter().post(Application::themeChangedNotification);
}

void SimulatedDesktop::switchSpace() {
    Workspace::shared().notificationCenter().post(Workspace::activeSpaceDidChangeNotification,
                                                  &Workspace::shared());
}

void SimulatedDesktop::sleep(std::chrono::nanoseconds duration) {
    auto& center = Workspace::shared().notificationCenter();
    const void* workspace = &Workspace::shared();
    center.post(Workspace::willSleepNotification, workspace);
    center.post(Workspace::screensDidSleepNotification, workspace);
    auto& executor = runtime::MainExecutor::shared();
    executor.sleepMachine(duration);
    if (!executor.clock().isVirtual()) {
        std::this_thread::sleep_for(duration); // nothing of the application runs meanwhile
    }
    center.post(Workspace::didWakeNotification, workspace);
    center.post(Workspace::screensDidWakeNotification, workspace);
}

void SimulatedDesktop::endClientSession() {
    if (sessionEnded_.exchange(true)) {
        return;
    }
    displays_.restoreColorSyncSettings();
    windowServer_.removeAll();
    Application::shared().forgetWindows();
    runSessionEndHooks();
}

void SimulatedDesktop::onClientSessionEnded(std::function<void()> hook) {
    sessionEndHooks_.push_back(std::move(hook));
}

void SimulatedDesktop::runSessionEndHooks() {
    for (const auto& hook : sessionEndHooks_) {
        hook();
    }
}

} // namespace platform::sim
