#include "platform/sim/SimulatedDesktop.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/Termination.hpp"

#include <thread>
#include <utility>

namespace platform::sim {

using appkit::Application;
using appkit::Workspace;
using notify::NotificationCenter;

namespace {

void announceScreenParameters() {
    runtime::MainExecutor::shared().post([] {
        NotificationCenter::defaultCenter().post(Application::didChangeScreenParametersNotification,
                                                 &Application::shared());
    });
}

// The application's window of that number, if it has one.
std::shared_ptr<appkit::Window> applicationWindow(std::optional<int> number) {
    if (number) {
        for (const auto& window : Application::shared().windows()) {
            if (window->windowNumber() == *number) {
                return window;
            }
        }
    }
    return nullptr;
}

// The event goes to the window: its number, and where it lies in it (bottom-left).
void placeInWindow(appkit::Event& event, const appkit::Window& window) {
    event.windowNumber = window.windowNumber();
    event.locationInWindow = {event.locationOnScreen.x - window.frame().minX(),
                              event.locationOnScreen.y - window.frame().minY()};
}

} // namespace

SimulatedDesktop& SimulatedDesktop::shared() {
    static auto* desktop = [] {
        // Before the desktop makes its threads, which then block the termination signals too.
        runtime::Termination::install();
        return new SimulatedDesktop;
    }();
    return *desktop;
}

SimulatedDesktop::SimulatedDesktop() {
    installExitHandlers();
}

// The session ends with the process: at a normal exit, or on the main run loop when a
// termination signal arrives (see Termination).
void SimulatedDesktop::installExitHandlers() {
    runtime::Termination::onEnd([] { shared().endClientSession(); });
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
// and only the global monitors see it. Either way, when the pointer is over another window
// than before, the window it left and the one it came onto hear so first.
std::optional<int> SimulatedDesktop::deliverMouseEvent(appkit::Event event) {
    auto& monitors = input::EventMonitors::shared();
    event.locationOnScreen = pointer();
    event.timestamp = static_cast<double>(runtime::MainExecutor::shared().now()) / 1e9;
    const auto number = windowServer_.windowForMouse(event.locationOnScreen);
    const auto target = applicationWindow(number);
    if (target) {
        placeInWindow(event, *target);
        // The application takes the event as its current one before its monitors see it and
        // before the window hears the pointer came, so a hover that reads the current event
        // reads this one, not the last.
        Application::shared().setCurrentEvent(event);
    }
    pointerCrossed(number, event);
    if (!target) {
        monitors.dispatchToOtherApplication(event);
        return std::nullopt;
    }
    if (auto passed = monitors.dispatchToApplication(event)) {
        target->dispatchEvent(*passed);
    }
    return number;
}

// As the window server tracks the pointer for the windows' tracking areas: the window the
// pointer was over hears it leave, and the one it is over now hears it come, whichever
// application the event itself goes to. These tell windows; they are no input of their own.
void SimulatedDesktop::pointerCrossed(std::optional<int> now, const appkit::Event& moving) {
    if (now == pointerWindow_) {
        return;
    }
    const auto left = std::exchange(pointerWindow_, now);
    for (const auto& [number, type] : {std::pair{left, appkit::EventType::mouseExited},
                                       std::pair{now, appkit::EventType::mouseEntered}}) {
        if (const auto window = applicationWindow(number)) {
            appkit::Event crossing;
            crossing.type = type;
            crossing.modifierFlags = moving.modifierFlags;
            crossing.timestamp = moving.timestamp;
            crossing.locationOnScreen = moving.locationOnScreen;
            placeInWindow(crossing, *window);
            window->dispatchEvent(crossing);
        }
    }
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

void SimulatedDesktop::sleep(std::chrono::nanoseconds duration, std::function<void()> woke) {
    auto& center = Workspace::shared().notificationCenter();
    const void* workspace = &Workspace::shared();
    center.post(Workspace::willSleepNotification, workspace);
    center.post(Workspace::screensDidSleepNotification, workspace);
    // The observers of the wake answer with work posted to the main queue (the rebuild and the
    // restore of each display's level); the caller hears of the wake only once the queue holds
    // nothing more, so whoever waits for the wake sees the desktop as it settled.
    auto wake = [&center, workspace, woke = std::move(woke)] {
        center.post(Workspace::didWakeNotification, workspace);
        center.post(Workspace::screensDidWakeNotification, workspace);
        if (woke) {
            runtime::MainExecutor::shared().postAfterQueuedJobs(woke);
        }
    };
    runtime::ExecutorDriver::shared().sleepMachine(duration);
    wake();
}

void SimulatedDesktop::endClientSession() {
    if (sessionEnded_.exchange(true)) {
        return;
    }
    displays_.restoreColorSyncSettings();
    windowServer_.removeAll();
    Application::shared().forgetWindows();
    log::OSLog("platform.sim", "session").write(log::LogType::Default, sessionReport());
    runSessionEndHooks();
}

// What the window server holds for the application, in one line.
std::string SimulatedDesktop::sessionReport() {
    const auto displays = displays_.displays();
    const auto calibrated = std::count_if(displays.begin(), displays.end(), [this](const auto& d) {
        return displays_.isCalibrated(*d.id);
    });
    return "client session ended: " + std::to_string(calibrated) + " of " +
           std::to_string(displays.size()) + " displays calibrated, " +
           std::to_string(windowServer_.windowList().size()) + " windows remain";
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
