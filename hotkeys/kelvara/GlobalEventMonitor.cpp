/*
 * Wraps one global input-event monitor so it can be started and stopped; the wrapper holds at most
 * one monitor token, and start removes any earlier one before adding a new one.
 */
#include "hotkeys/kelvara/GlobalEventMonitor.hpp"

#include "foundation/Dispatch.hpp"

namespace kelvara {

using platform::input::EventMonitors;

std::shared_ptr<GlobalEventMonitor> GlobalEventMonitor::make(platform::input::EventTypeMask mask,
                                                             Handler handler) {
    return std::make_shared<GlobalEventMonitor>(mask, std::move(handler));
}

GlobalEventMonitor::GlobalEventMonitor(platform::input::EventTypeMask mask, Handler handler)
    : mask_(mask), handler_(std::move(handler)) {}

GlobalEventMonitor::~GlobalEventMonitor() {
    if (monitor_) {
        // The token is copied into the task, because the wrapper is already gone when the removal
        // runs on the main thread.
        mainAsync([token = *monitor_] { EventMonitors::shared().removeMonitor(token); });
    }
}

void GlobalEventMonitor::start() {
    stop();
    monitor_ = EventMonitors::shared().addGlobalMonitor(mask_, handler_);
}

void GlobalEventMonitor::stop() {
    if (monitor_) {
        EventMonitors::shared().removeMonitor(*monitor_);
        monitor_.reset();
    }
}

} // namespace kelvara
