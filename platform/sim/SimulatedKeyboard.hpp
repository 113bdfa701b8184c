#pragma once

#include "platform/input/InputEvent.hpp"
#include "platform/keyboard/LayoutKey.hpp"
#include "platform/keyboard/ModifierKey.hpp"

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace platform::sim {

using keyboard::LayoutKey;
using keyboard::ModifierKey;

// The simulated desktop's keyboard, pressed by tests and by the program's console. A key
// press goes to the hot-key service first; a press that no hot key takes becomes a key event
// for the active application (its local monitors) or for another one (the global monitors).
// Modifier keys change the current modifier flags and send flags-changed events.
// Called on the main thread the events are delivered at once; from another thread they are
// posted to the main thread.
class SimulatedKeyboard {
public:
    static SimulatedKeyboard& shared();

    void modifierDown(ModifierKey key);
    void modifierUp(ModifierKey key);
    void tapModifier(ModifierKey key);

    void keyDown(uint16_t keyCode);
    void keyUp(uint16_t keyCode);
    // The key's code in the current layout, or its US ANSI code when the layout has none.
    void keyDown(LayoutKey key);
    void keyUp(LayoutKey key);

    // Holds the modifiers and the key, then lets go of the key and of the modifiers (in reverse
    // order) and calls `released`. Without a hold, the work the key-down queued runs and the
    // keys go up within the call. With one, they go up on the main executor when the hold's
    // time has passed, which whoever moves that clock lets pass as for any other timer (the
    // run loop while a console line is unfinished, a test through its driver); a held key
    // repeats meanwhile.
    void press(LayoutKey key, const std::vector<ModifierKey>& modifiers = {},
               std::chrono::milliseconds hold = std::chrono::milliseconds{0},
               std::function<void()> released = {});

    // The flags of the modifier keys held now, device bits included.
    input::ModifierFlags modifierFlags() const;
    static uint16_t codeOf(LayoutKey key);

private:
    SimulatedKeyboard() = default;
    void onMain(std::function<void()> action);
    void sendKey(input::EventType type, uint16_t keyCode);
    void sendFlags(uint16_t keyCode);
    input::InputEvent makeEvent(input::EventType type, uint16_t keyCode,
                                input::ModifierFlags flags);

    mutable std::mutex mutex_;
    std::multiset<ModifierKey> heldModifiers_;
    double lastTimestamp_ = -1;
};

} // namespace platform::sim
