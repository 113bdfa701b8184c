/*
 * Owns one local event monitor registration built from a stored mask and handler. start installs
 * it, stop removes it, and destruction removes any installed one on the main thread.
 */
#include "hotkeys/kelvara/LocalEventMonitor.hpp"

#include "foundation/Dispatch.hpp"

namespace kelvara {

using platform::input::EventMonitors;

std::shared_ptr<LocalEventMonitor> LocalEventMonitor::make(platform::input::EventTypeMask mask,
                                                           Handler handler) {
    return std::make_shared<LocalEventMonitor>(mask, std::move(handler));
}

LocalEventMonitor::LocalEventMonitor(platform::input::EventTypeMask mask, Handler handler)
    : mask_(mask), handler_(std::move(handler)) {}

LocalEventMonitor::~LocalEventMonitor() {
    if (monitor_) {
        // The token is copied into the task because this object is gone by the time the task runs.
        mainAsync([token = *monitor_] { EventMonitors::shared().removeMonitor(token); });
    }
}

void LocalEventMonitor::start() {
    // Stopping first keeps a restart from leaving two monitors installed.
    stop();
    monitor_ = EventMonitors::shared().addLocalMonitor(mask_, handler_);
}

void LocalEventMonitor::stop() {
    if (monitor_) {
        EventMonitors::shared().removeMonitor(*monitor_);
        monitor_.reset();
    }
}

} // namespace kelvara
