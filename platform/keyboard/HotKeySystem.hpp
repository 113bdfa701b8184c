#pragma once

#include "platform/keyboard/HotKeyEvents.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace platform::keyboard {

// Where one handler sits in the chain that is handling an event; handing it to
// callNextEventHandler passes the event on to the handlers installed before this one.
struct EventHandlerCallRef {
    std::shared_ptr<const void> chain;
    size_t next = 0;
};

using EventHandler = std::function<OSStatus(EventHandlerCallRef, const HotKeyEvent&)>;

// The system's global hot-key registration, and the application's event dispatcher through
// which hot-key events arrive. Handlers are called on the main thread, the most recently
// installed first; a handler that returns eventNotHandledErr without passing the event on
// ends the chain all the same.
class HotKeySystem {
public:
    virtual ~HotKeySystem() = default;

    // The backend in use: the simulated one unless another was installed.
    static HotKeySystem& shared();
    static void install(HotKeySystem& backend);

    // Registers the key code with the modifiers (the system's hot-key modifier bits).
    // On noErr, ref names the registration. The system may refuse, for example with
    // eventHotKeyExistsErr when the combination is taken.
    virtual OSStatus registerHotKey(uint32_t keyCode, uint32_t modifiers, EventHotKeyID id,
                                    HotKeyRef& ref) = 0;
    virtual OSStatus unregisterHotKey(HotKeyRef ref) = 0;

    virtual EventHandlerRef installEventHandler(std::vector<EventTypeSpec> types,
                                                EventHandler handler) = 0;
    virtual OSStatus removeEventHandler(EventHandlerRef handler) = 0;
    virtual OSStatus addEventTypesToHandler(EventHandlerRef handler,
                                            std::vector<EventTypeSpec> types) = 0;
    virtual OSStatus removeEventTypesFromHandler(EventHandlerRef handler,
                                                 std::vector<EventTypeSpec> types) = 0;
    virtual OSStatus callNextEventHandler(EventHandlerCallRef next, const HotKeyEvent& event) = 0;
};

} // namespace platform::keyboard
