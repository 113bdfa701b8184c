/*
 * Turns simulated key and modifier presses into input events for the main thread. Modifier presses
 * update a multiset of held modifiers under the mutex, then send a flags-changed event whose flags
 * are recomputed from that set. Key presses combine those flags with per-key function and
 * numeric-pad bits and go to the hot-key service first; they reach the event monitors only when no
 * hot key takes them. Every event gets a strictly rising time stamp from makeEvent.
 */
#include "platform/sim/SimulatedKeyboard.hpp"

#include "platform/input/EventMonitors.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/Thread.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"

#include <algorithm>

namespace platform::sim {

using keyboard::KeyboardLayoutService;

namespace {

// Function keys and the navigation block report the function flag with their key events,
// the arrows also the numeric-pad flag.
input::ModifierFlags keyFlags(uint16_t code) {
    // Built once, on the first call, from the US ANSI codes of the function-row keys; later calls
    // reuse the set.
    static const std::set<uint16_t> functionRow = [] {
        std::set<uint16_t> codes;
        for (auto key : keyboard::functionRowKeys()) {
            codes.insert(keyboard::qwertyKeyCode(key));
        }
        return codes;
    }();
    static const std::set<uint16_t> navigation{114, 115, 116, 117, 119, 121};
    static const std::set<uint16_t> arrows{123, 124, 125, 126};
    if (functionRow.contains(code) || navigation.contains(code)) {
        return input::modifier::function;
    }
    if (arrows.contains(code)) {
        return input::modifier::function | input::modifier::numericPad;
    }
    return 0;
}

} // namespace

SimulatedKeyboard& SimulatedKeyboard::shared() {
    // Allocated and never deleted, so the keyboard stays usable during static destruction.
    static auto* keyboard = new SimulatedKeyboard();
    return *keyboard;
}

uint16_t SimulatedKeyboard::codeOf(LayoutKey key) {
    return KeyboardLayoutService::shared().keyCode(key).value_or(qwertyKeyCode(key));
}

input::ModifierFlags SimulatedKeyboard::modifierFlags() const {
    std::lock_guard lock(mutex_);
    input::ModifierFlags flags = 0;
    for (auto key : heldModifiers_) {
        flags |= flagsWhileHeld(key);
    }
    return flags;
}

void SimulatedKeyboard::modifierDown(ModifierKey key) {
    {
        std::lock_guard lock(mutex_);
        heldModifiers_.insert(key);
    }
    // Sent after the lock is released: sendFlags calls modifierFlags, which takes the same
    // non-recursive mutex.
    sendFlags(keyCode(key));
}

void SimulatedKeyboard::modifierUp(ModifierKey key) {
    {
        std::lock_guard lock(mutex_);
        // Erasing through the iterator removes one copy, so a modifier pressed twice needs two ups
        // before its flags clear.
        auto it = heldModifiers_.find(key);
        if (it == heldModifiers_.end()) {
            return;
        }
        heldModifiers_.erase(it);
    }
    sendFlags(keyCode(key));
}

void SimulatedKeyboard::tapModifier(ModifierKey key) {
    modifierDown(key);
    modifierUp(key);
}

void SimulatedKeyboard::keyDown(uint16_t keyCode) {
    sendKey(input::EventType::keyDown, keyCode);
}

void SimulatedKeyboard::keyUp(uint16_t keyCode) {
    sendKey(input::EventType::keyUp, keyCode);
}

void SimulatedKeyboard::keyDown(LayoutKey key) {
    keyDown(codeOf(key));
}

void SimulatedKeyboard::keyUp(LayoutKey key) {
    keyUp(codeOf(key));
}

void SimulatedKeyboard::press(LayoutKey key, const std::vector<ModifierKey>& modifiers,
                              std::chrono::milliseconds hold, std::function<void()> released) {
    for (auto modifier : modifiers) {
        modifierDown(modifier);
    }
    keyDown(key);
    // Copies the key and the modifier list, so the release still works after press returns and the
    // caller's vector is gone.
    auto letGo = [this, key, modifiers, released = std::move(released)] {
        keyUp(key);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
            modifierUp(*it);
        }
        if (released) {
            released();
        }
    };
    if (hold.count() > 0) {
        // Not moved here: time moves as the clock's owner moves it, so during the hold the run
        // loop waits for the dispatch queues at work as it does during a `wait`.
        runtime::MainExecutor::shared().scheduleAfter(hold, std::move(letGo));
        return;
    }
    // With no hold, the key-down's queued work is drained first, so handlers see the down on its
    // own before the up arrives.
    runtime::ExecutorDriver::shared().runUntilIdle();
    letGo();
}

void SimulatedKeyboard::onMain(std::function<void()> action) {
    if (runtime::isMainThread()) {
        action();
    } else {
        runtime::MainExecutor::shared().post(std::move(action));
    }
}

void SimulatedKeyboard::sendKey(input::EventType type, uint16_t keyCode) {
    // Example: with Shift held and arrow code 123, the flags are Shift's bits plus function and
    // numeric-pad.
    const auto flags = modifierFlags() | keyFlags(keyCode);
    auto event = makeEvent(type, keyCode, flags);
    onMain([event] {
        auto& hotKeys = SimulatedHotKeySystem::shared();
        // A release is also offered to the hot-key service, so it is swallowed whenever the
        // service reports it took that key.
        const bool taken = event.type == input::EventType::keyDown
                               ? hotKeys.keyPressed(event.keyCode, event.modifierFlags)
                               : hotKeys.keyReleased(event.keyCode);
        if (!taken) {
            input::EventMonitors::shared().dispatch(event);
        }
    });
}

void SimulatedKeyboard::sendFlags(uint16_t keyCode) {
    const auto flags = modifierFlags();
    auto event = makeEvent(input::EventType::flagsChanged, keyCode, flags);
    // The monitors' flags change at once, even off the main thread, so a query right after
    // modifierDown already sees them.
    input::EventMonitors::shared().setModifierFlags(flags);
    onMain([event] { input::EventMonitors::shared().dispatch(event); });
}

input::InputEvent SimulatedKeyboard::makeEvent(input::EventType type, uint16_t keyCode,
                                               input::ModifierFlags flags) {
    const double now = static_cast<double>(runtime::MainExecutor::shared().now()) / 1'000'000'000.0;
    std::lock_guard lock(mutex_);
    // Two events never share a time stamp, even at one instant of the virtual clock.
    lastTimestamp_ = std::max(now, lastTimestamp_ + 0.000001);
    input::InputEvent event;
    event.type = type;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    event.timestamp = lastTimestamp_;
    return event;
}

} // namespace platform::sim
