#pragma once

#include "hotkeys/kelvara/EventMonitor.hpp"

namespace kelvara {

// A global monitor sees matching events sent to other applications.
struct GlobalMonitorKind {
    using Handler = std::function<void(const platform::input::InputEvent&)>;
    static platform::input::MonitorToken add(platform::input::EventTypeMask mask,
                                             const Handler& handler) {
        return platform::input::EventMonitors::shared().addGlobalMonitor(mask, handler);
    }
};

using GlobalEventMonitor = EventMonitor<GlobalMonitorKind>;

} // namespace kelvara
