#pragma once

#include "platform/keyboard/HotKeyEvents.hpp"

namespace platform::keyboard {

// The system's global hot keys, a seam: the backend registers key combinations with the
// system and delivers their presses and releases to this application, where the handler
// chain (HotKeyEventDispatcher) takes them. The installed backend provides it.
class HotKeySystem {
public:
    static HotKeySystem& shared();
    virtual ~HotKeySystem() = default;

    // Any thread. Registers the key code with the modifiers (the system's hot-key modifier
    // bits, hotKeyModifier). On noErr, ref names the registration; the system may refuse,
    // for example with eventHotKeyExistsErr when the combination is taken.
    [[nodiscard]] virtual OSStatus registerHotKey(uint32_t keyCode, uint32_t modifiers,
                                                  EventHotKeyID id, HotKeyRef& ref) = 0;
    // Any thread. eventHotKeyInvalidErr when the reference names no registration.
    [[nodiscard]] virtual OSStatus unregisterHotKey(HotKeyRef ref) = 0;

protected:
    // The backend, on the main thread: a registered hot key was pressed or released. The
    // event goes to the application's handler chain; returns the chain's status.
    static OSStatus deliver(const HotKeyEvent& event);
};

} // namespace platform::keyboard
