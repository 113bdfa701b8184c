/*
 * Keeps the installed monitors in one vector, in install order and guarded by a mutex, with tokens
 * counting up from 1. Dispatch copies the local or the global monitors under the lock, then calls
 * their handlers without holding it, so a handler may add or remove monitors. Before each call it
 * checks again that the monitor is still installed. The application flag, the application handler
 * and the modifier flags are plain values read and written under the same mutex.
 */
#include "platform/input/EventMonitors.hpp"

#include <algorithm>

namespace platform::input {

EventMonitors& EventMonitors::shared() {
    // Allocated and never deleted, so the registry stays usable even while static objects are
    // being destroyed.
    static auto* monitors = new EventMonitors();
    return *monitors;
}

MonitorToken EventMonitors::addGlobalMonitor(EventTypeMask mask, GlobalHandler handler) {
    std::lock_guard lock(mutex_);
    // Tokens only count upwards and are never reused. Token 0 is never handed out, because
    // nextToken_ starts at 1.
    MonitorToken token{nextToken_++};
    monitors_.push_back({token, false, mask, std::move(handler), {}});
    return token;
}

MonitorToken EventMonitors::addLocalMonitor(EventTypeMask mask, LocalHandler handler) {
    std::lock_guard lock(mutex_);
    MonitorToken token{nextToken_++};
    monitors_.push_back({token, true, mask, {}, std::move(handler)});
    return token;
}

void EventMonitors::removeMonitor(MonitorToken token) {
    std::lock_guard lock(mutex_);
    // A token that matches no monitor, such as one already removed, leaves the list unchanged.
    std::erase_if(monitors_, [token](const Monitor& m) { return m.token == token; });
}

size_t EventMonitors::monitorCount() const {
    std::lock_guard lock(mutex_);
    return monitors_.size();
}

void EventMonitors::setApplicationActive(bool active) {
    std::lock_guard lock(mutex_);
    applicationActive_ = active;
}

bool EventMonitors::isApplicationActive() const {
    std::lock_guard lock(mutex_);
    return applicationActive_;
}

void EventMonitors::setApplicationHandler(ApplicationHandler handler) {
    std::lock_guard lock(mutex_);
    applicationHandler_ = std::move(handler);
}

ModifierFlags EventMonitors::modifierFlags() const {
    std::lock_guard lock(mutex_);
    return modifierFlags_;
}

void EventMonitors::setModifierFlags(ModifierFlags flags) {
    std::lock_guard lock(mutex_);
    modifierFlags_ = flags;
}

std::optional<InputEvent> EventMonitors::dispatch(const InputEvent& event) {
    // The flag is read once per event; a change made during dispatch applies from the next event
    // on.
    if (isApplicationActive()) {
        return dispatchToApplication(event);
    }
    dispatchToOtherApplication(event);
    return std::nullopt;
}

std::optional<InputEvent> EventMonitors::dispatchToApplication(const InputEvent& event) {
    // Each matching local handler receives the previous handler's result. The first one that
    // returns nullopt ends the pass, and then the application handler is not called.
    std::optional<InputEvent> current = event;
    for (const auto& monitor : snapshot(true)) {
        // A monitor removed by an earlier handler of this pass no longer sees the event.
        if (current->matches(monitor.mask) && isInstalled(monitor.token)) {
            current = monitor.localHandler(*current);
            if (!current) {
                return std::nullopt;
            }
        }
    }
    // Copied under the lock and called without it. std::mutex is not recursive, so the handler can
    // then call back into any locked method without deadlocking.
    ApplicationHandler application;
    {
        std::lock_guard lock(mutex_);
        application = applicationHandler_;
    }
    if (application) {
        application(*current);
    }
    return current;
}

void EventMonitors::dispatchToOtherApplication(const InputEvent& event) {
    // Global handlers cannot change or swallow the event; each matching one receives the original.
    for (const auto& monitor : snapshot(false)) {
        if (event.matches(monitor.mask) && isInstalled(monitor.token)) {
            monitor.global(event);
        }
    }
}

// The copy includes the handlers. A monitor added during a pass is therefore not called until the
// next dispatch.
std::vector<EventMonitors::Monitor> EventMonitors::snapshot(bool local) const {
    std::lock_guard lock(mutex_);
    std::vector<Monitor> result;
    std::copy_if(monitors_.begin(), monitors_.end(), std::back_inserter(result),
                 [local](const Monitor& m) { return m.local == local; });
    return result;
}

// A linear search by token, called before every handler so that a removal made mid-pass takes
// effect at once.
bool EventMonitors::isInstalled(MonitorToken token) const {
    std::lock_guard lock(mutex_);
    return std::any_of(monitors_.begin(), monitors_.end(),
                       [token](const Monitor& m) { return m.token == token; });
}

} // namespace platform::input
