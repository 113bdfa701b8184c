// The backend behind the platform's seams in this build: the simulated desktop. A build for
// a real desktop would define these accessors in its own backend instead.

#include "platform/appkit/WindowServer.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

namespace platform {

displays::DisplayServices& displays::DisplayServices::shared() {
    return sim::SimulatedDesktop::shared().displayServices();
}

appkit::WindowServer& appkit::WindowServer::shared() {
    return sim::SimulatedDesktop::shared().windowServer();
}

} // namespace platform
