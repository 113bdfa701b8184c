#pragma once

#include "platform/input/EventMonitors.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kelvara {

// A start/stop wrapper of the platform's input-event monitor: a local monitor sees matching events
// of this application before they are dispatched; its handler returns the event the application
// then receives, or none to swallow it. Starting a started wrapper first removes the monitor it
// had. Created, started and stopped on the main thread; the monitor is removed on the main thread
// when the wrapper goes away.
class LocalEventMonitor {
public:
    using Handler = std::function<std::optional<platform::input::InputEvent>(
        const platform::input::InputEvent&)>;

    static std::shared_ptr<LocalEventMonitor> make(platform::input::EventTypeMask mask,
                                                   Handler handler);
    LocalEventMonitor(platform::input::EventTypeMask mask, Handler handler);
    ~LocalEventMonitor();
    LocalEventMonitor(const LocalEventMonitor&) = delete;
    LocalEventMonitor& operator=(const LocalEventMonitor&) = delete;

    void start();
    void stop();

    const std::optional<platform::input::MonitorToken>& monitor() const { return monitor_; }
    platform::input::EventTypeMask mask() const { return mask_; }

private:
    std::optional<platform::input::MonitorToken> monitor_;
    platform::input::EventTypeMask mask_;
    Handler handler_;
};

} // namespace kelvara
