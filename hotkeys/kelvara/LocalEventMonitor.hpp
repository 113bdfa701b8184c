#pragma once

#include "hotkeys/kelvara/EventMonitor.hpp"

namespace kelvara {

// A local monitor sees matching events of this application before they are dispatched; its
// handler returns the event the application then receives, or none to swallow it.
struct LocalMonitorKind {
    using Handler = std::function<std::optional<platform::input::InputEvent>(
        const platform::input::InputEvent&)>;
    static platform::input::MonitorToken add(platform::input::EventTypeMask mask,
                                             const Handler& handler) {
        return platform::input::EventMonitors::shared().addLocalMonitor(mask, handler);
    }
};

using LocalEventMonitor = EventMonitor<LocalMonitorKind>;

} // namespace kelvara
