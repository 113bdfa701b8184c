#pragma once

#include "platform/keyboard/HotKeyEvents.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::keyboard {

// Where one handler sits in the chain that is handling an event; handing it to
// callNextEventHandler passes the event on to the handlers installed before this one.
struct EventHandlerCallRef {
    std::shared_ptr<const void> chain;
    size_t next = 0;
};

using EventHandler = std::function<OSStatus(EventHandlerCallRef, const HotKeyEvent&)>;

// The application's event dispatcher for hot-key events: the chain of installed handlers that
// a delivered event runs through, the most recently installed first. A handler that returns
// eventNotHandledErr without passing the event on ends the chain all the same. Handlers are
// installed and changed from any thread and called on the main thread.
class HotKeyEventDispatcher {
public:
    static HotKeyEventDispatcher& shared();

    EventHandlerRef installEventHandler(std::vector<EventTypeSpec> types, EventHandler handler);
    // eventParameterNotFoundErr when the reference names no installed handler.
    [[nodiscard]] OSStatus removeEventHandler(EventHandlerRef handler);
    [[nodiscard]] OSStatus addEventTypesToHandler(EventHandlerRef handler,
                                                  std::vector<EventTypeSpec> types);
    [[nodiscard]] OSStatus removeEventTypesFromHandler(EventHandlerRef handler,
                                                       std::vector<EventTypeSpec> types);
    OSStatus callNextEventHandler(EventHandlerCallRef next, const HotKeyEvent& event);

    // Main thread: runs the event through the handlers of its type; returns the chain's
    // status.
    OSStatus dispatch(const HotKeyEvent& event);
    // The latest events that every handler passed on (the application's default handling).
    std::vector<HotKeyEvent> passedOnEvents() const;
    // Forgets them, so that a test reads only what its own events left.
    void forgetPassedOnEvents();

private:
    struct Handler {
        EventHandlerRef ref;
        std::vector<EventTypeSpec> types;
        EventHandler handler;
    };
    using Chain = std::vector<EventHandler>;

    HotKeyEventDispatcher() = default;
    // Applies `edit` to the event types of the handler, under the lock; not found when no
    // such handler is installed.
    OSStatus editTypes(EventHandlerRef handler,
                       const std::function<void(std::vector<EventTypeSpec>&)>& edit);
    OSStatus runChain(const std::shared_ptr<const Chain>& chain, size_t index,
                      const HotKeyEvent& event);

    mutable std::mutex mutex_;
    std::vector<Handler> handlers_;
    std::vector<HotKeyEvent> passedOn_;
    uint64_t nextRef_ = 1;
};

} // namespace platform::keyboard
