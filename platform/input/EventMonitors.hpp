#pragma once

#include "platform/input/InputEvent.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::input {

// The token of one installed monitor; removing it by this token uninstalls the monitor.
struct MonitorToken {
    uint64_t value = 0;
    bool operator==(const MonitorToken&) const = default;
};

// Routes input events of the simulated desktop to the application's monitors. An event for
// another application reaches the global monitors only; an event for this application passes
// through the local monitors in the order they were installed, each of which may replace the
// event or swallow it, and whatever is left reaches the application's own event handling.
// Events are delivered on the main thread; the installed monitors may be changed from inside
// a handler.
class EventMonitors {
public:
    using GlobalHandler = std::function<void(const InputEvent&)>;
    using LocalHandler = std::function<std::optional<InputEvent>(const InputEvent&)>;
    using ApplicationHandler = std::function<void(const InputEvent&)>;

    static EventMonitors& shared();

    MonitorToken addGlobalMonitor(EventTypeMask mask, GlobalHandler handler);
    MonitorToken addLocalMonitor(EventTypeMask mask, LocalHandler handler);
    void removeMonitor(MonitorToken token);
    size_t monitorCount() const;

    // Whether this application is the active one, so that events go to it.
    void setApplicationActive(bool active);
    bool isApplicationActive() const;
    // Where events that passed the local monitors end up (the application's windows).
    void setApplicationHandler(ApplicationHandler handler);

    // The modifier keys held now, device bits included (what the hardware reports).
    ModifierFlags modifierFlags() const;
    void setModifierFlags(ModifierFlags flags);

    // Delivers the event to this or another application, as isApplicationActive says.
    // Returns what reached this application (none for another application or when swallowed).
    std::optional<InputEvent> dispatch(const InputEvent& event);
    std::optional<InputEvent> dispatchToApplication(const InputEvent& event);
    void dispatchToOtherApplication(const InputEvent& event);

private:
    struct Monitor {
        MonitorToken token;
        bool local;
        EventTypeMask mask;
        GlobalHandler global;
        LocalHandler localHandler;
    };
    std::vector<Monitor> snapshot(bool local) const;
    bool isInstalled(MonitorToken token) const;

    mutable std::mutex mutex_;
    std::vector<Monitor> monitors_;
    uint64_t nextToken_ = 1;
    bool applicationActive_ = false;
    ApplicationHandler applicationHandler_;
    ModifierFlags modifierFlags_ = 0;
};

} // namespace platform::input
