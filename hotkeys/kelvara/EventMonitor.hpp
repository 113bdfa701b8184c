#pragma once

#include "foundation/Dispatch.hpp"
#include "platform/input/EventMonitors.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kelvara {

// A start/stop wrapper of one of the platform's input-event monitors. Starting a started
// wrapper first removes the monitor it had. Created, started and stopped on the main thread;
// the monitor is removed on the main thread when the wrapper goes away.
template <class Kind>
class EventMonitor {
public:
    using Handler = typename Kind::Handler;

    static std::shared_ptr<EventMonitor> make(platform::input::EventTypeMask mask,
                                              Handler handler) {
        return std::make_shared<EventMonitor>(mask, std::move(handler));
    }
    EventMonitor(platform::input::EventTypeMask mask, Handler handler)
        : mask_(mask), handler_(std::move(handler)) {}
    ~EventMonitor() {
        if (monitor_) {
            mainAsync([token = *monitor_] {
                platform::input::EventMonitors::shared().removeMonitor(token);
            });
        }
    }
    EventMonitor(const EventMonitor&) = delete;
    EventMonitor& operator=(const EventMonitor&) = delete;

    void start() {
        stop();
        monitor_ = Kind::add(mask_, handler_);
    }
    void stop() {
        if (monitor_) {
            platform::input::EventMonitors::shared().removeMonitor(*monitor_);
            monitor_.reset();
        }
    }

    const std::optional<platform::input::MonitorToken>& monitor() const { return monitor_; }
    platform::input::EventTypeMask mask() const { return mask_; }

private:
    std::optional<platform::input::MonitorToken> monitor_;
    platform::input::EventTypeMask mask_;
    Handler handler_;
};

} // namespace kelvara
