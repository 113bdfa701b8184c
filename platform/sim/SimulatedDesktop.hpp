#pragma once

#include "platform/appkit/Appearance.hpp"
#include "platform/appkit/Event.hpp"
#include "platform/sim/SimulatedDisplayServices.hpp"
#include "platform/sim/SimulatedWindowServer.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::sim {

// The simulated desktop this build runs on: displays, screens, the pointer, other running
// applications, sleep and wake. It starts with no display attached; tests and the script
// console plug them in.
//
// Like a real window server it outlives the application's client session: when the session
// ends (the process exits normally, a termination signal arrives, or a test ends it), every
// display gets its calibrated gamma table back and no window of the application remains.
class SimulatedDesktop {
public:
    static SimulatedDesktop& shared();
    // Installs the simulated desktop as the backend of every platform seam (main thread,
    // before any seam is used).
    static void install();

    SimulatedDisplayServices& displayServices() { return displays_; }
    SimulatedWindowServer& windowServer() { return windowServer_; }

    // Displays. Plugging or unplugging reconfigures: the reconfiguration callbacks run on
    // their own thread and the application hears of the new screen parameters on the main
    // thread.
    displays::DisplayID plugDisplay(DisplaySetup spec);
    bool unplugDisplay(displays::DisplayID id);

    // The pointer, in bottom-left global coordinates.
    void movePointer(Point location);
    Point pointer() const { return displays_.pointer(); }
    // Mouse input at the pointer's location (main thread): goes to the front window under the
    // pointer that takes mouse events. Returns the number of the window that got it. When that
    // is another window than at the last event (or none), the window the pointer left hears
    // it leave (mouseExited) and the one it came onto hears it come (mouseEntered), first.
    std::optional<int> mouseEvent(appkit::EventType type, uint64_t modifierFlags = 0);
    std::optional<int> click();
    // A plain wheel turn of whole lines (no gesture phase, no precise deltas).
    std::optional<int> scroll(double deltaX, double deltaY);
    // A scroll event carrying the given record (deltas, phases, inverted flag).
    std::optional<int> scrollEvent(appkit::Event record);

    // Other applications. Starting one with `activate` brings it to the front and this
    // application resigns active.
    int32_t startApplication(std::optional<std::string> bundleIdentifier, std::string name,
                             bool activate = true);
    bool quitApplication(int32_t processIdentifier);

    // The system appearance; the change is announced on the distributed centre.
    void setAppearance(const appkit::Appearance& appearance);
    void switchSpace();
    // The machine sleeps for the duration (on the virtual clock, wall time moves and uptime
    // does not) and wakes, within the call; `woke` is called once the work the wake posted to
    // the main queue has run.
    void sleep(std::chrono::nanoseconds duration, std::function<void()> woke = {});

    // Ends the application's client session as the window server sees it, and reports in the
    // system log how many displays have their calibration back and how many windows remain.
    void endClientSession();
    std::string sessionReport();
    bool clientSessionEnded() const { return sessionEnded_.load(); }
    // A new session starts, as for the next process that connects (for tests that end one
    // and go on in the same process).
    void beginClientSession() { sessionEnded_ = false; }
    // Runs after the session ended, on whatever path it ended (for tests of exit paths).
    void onClientSessionEnded(std::function<void()> hook);

private:
    SimulatedDesktop();
    std::optional<int> deliverMouseEvent(appkit::Event event);
    void pointerCrossed(std::optional<int> now, const appkit::Event& moving);
    void installExitHandlers();
    void runSessionEndHooks();

    SimulatedDisplayServices displays_;
    SimulatedWindowServer windowServer_{displays_};
    int32_t nextProcessIdentifier_ = 50000;
    // The application's window the pointer was over at the last mouse event, if any.
    std::optional<int> pointerWindow_;
    std::atomic<bool> sessionEnded_{false};
    std::vector<std::function<void()>> sessionEndHooks_;
};

} // namespace platform::sim
