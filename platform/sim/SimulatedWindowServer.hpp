#pragma once

#include "platform/appkit/WindowServer.hpp"
#include "platform/sim/SimulatedDisplayServices.hpp"

#include <map>
#include <mutex>
#include <optional>

namespace platform::sim {

// The window server of the simulated desktop: lays out one screen per active display that
// mirrors no other, keeps the application's on-screen windows in order, and knows the
// pointer and the system appearance.
class SimulatedWindowServer final : public appkit::WindowServer {
public:
    explicit SimulatedWindowServer(SimulatedDisplayServices& displays) : displays_(displays) {}

    std::vector<appkit::ScreenLayout> screenLayouts() override;
    Point pointerLocation() override { return displays_.pointer(); }
    appkit::Appearance systemAppearance() override;
    void present(const appkit::WindowState& state) override;
    void withdraw(int windowNumber) override;
    std::vector<int> windowList() override;

    void setSystemAppearance(appkit::Appearance appearance);
    std::optional<appkit::WindowState> window(int windowNumber) const;
    // The front window under the point (bottom-left) that takes mouse events.
    std::optional<int> windowForMouse(Point point);
    // Lets go of every window of the application.
    void removeAll();

private:
    SimulatedDisplayServices& displays_;
    mutable std::mutex mutex_;
    std::map<int, appkit::WindowState> windows_;
    appkit::Appearance appearance_{appkit::Appearance::aqua};
};

} // namespace platform::sim
