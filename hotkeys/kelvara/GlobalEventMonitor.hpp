#pragma once

#include "platform/input/EventMonitors.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kelvara {

// A start/stop wrapper of the platform's input-event monitor: a global monitor sees matching events
// sent to other applications. Starting a started wrapper first removes the monitor it had. Created,
// started and stopped on the main thread; the monitor is removed on the main thread when the
// wrapper goes away.
class GlobalEventMonitor {
public:
    using Handler = std::function<void(const platform::input::InputEvent&)>;

    static std::shared_ptr<GlobalEventMonitor> make(platform::input::EventTypeMask mask,
                                                    Handler handler);
    GlobalEventMonitor(platform::input::EventTypeMask mask, Handler handler);
    ~GlobalEventMonitor();
    GlobalEventMonitor(const GlobalEventMonitor&) = delete;
    GlobalEventMonitor& operator=(const GlobalEventMonitor&) = delete;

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
