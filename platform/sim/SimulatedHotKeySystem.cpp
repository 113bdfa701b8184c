/*
 * Simulates the system-wide hot key registry. It tracks this application's registrations keyed by
 * ref and the combinations other applications hold, and turns simulated key presses into pressed
 * and released events passed to `deliver`. Two key bindings collide when their key codes and
 * distinguishing modifier bits match. keyPressed records the event ID it delivered under the key
 * code, so keyReleased can send the matching release even if the registration has since changed.
 */
#include "platform/sim/SimulatedHotKeySystem.hpp"

#include "platform/keyboard/HotKeyModifiers.hpp"

#include <algorithm>

namespace platform::sim {

using keyboard::eventClassKeyboard;
using keyboard::eventHotKeyExistsErr;
using keyboard::EventHotKeyID;
using keyboard::eventHotKeyInvalidErr;
using keyboard::eventHotKeyPressed;
using keyboard::eventHotKeyReleased;
using keyboard::HotKeyEvent;
using keyboard::HotKeyRef;
using keyboard::noErr;
using keyboard::OSStatus;

namespace {

namespace bits = keyboard::hotKeyModifier;

// Maps the four listed modifiers to hot key bits; any other flag is dropped.
uint32_t hotKeyModifiersOf(input::ModifierFlags flags) {
    struct Conversion {
        input::ModifierFlags flag;
        uint32_t bit;
    };
    static constexpr Conversion conversions[] = {
        {input::modifier::command, bits::command},
        {input::modifier::shift, bits::shift},
        {input::modifier::option, bits::option},
        {input::modifier::control, bits::control},
    };
    uint32_t result = 0;
    for (const auto& c : conversions) {
        if (flags & c.flag) {
            result |= c.bit;
        }
    }
    return result;
}

} // namespace

SimulatedHotKeySystem& SimulatedHotKeySystem::shared() {
    // The instance is never deleted, so it stays usable while static objects are destroyed at
    // exit.
    static auto* system = new SimulatedHotKeySystem();
    return *system;
}

SimulatedHotKeySystem::Combination SimulatedHotKeySystem::combination(uint32_t keyCode,
                                                                      uint32_t modifiers) {
    // Modifier bits outside the distinguishing mask are cleared, so two registrations that differ
    // only in those bits collide.
    return {keyCode, modifiers & bits::distinguishing};
}

OSStatus SimulatedHotKeySystem::registerHotKey(uint32_t keyCode, uint32_t modifiers,
                                               EventHotKeyID id, HotKeyRef& ref) {
    std::lock_guard lock(mutex_);
    // Every call is counted, failed ones included.
    ++registerCalls_;
    const auto wanted = combination(keyCode, modifiers);
    const bool taken = otherApplications_.contains(wanted) ||
                       std::any_of(registrations_.begin(), registrations_.end(), [&](auto& r) {
                           return combination(r.second.keyCode, r.second.modifiers) == wanted;
                       });
    if (taken) {
        return eventHotKeyExistsErr;
    }
    // `ref` is written only on success; refs count up and are never reused.
    ref = HotKeyRef{nextRef_++};
    registrations_[ref.value] = Registration{keyCode, modifiers, id, ref};
    return noErr;
}

OSStatus SimulatedHotKeySystem::unregisterHotKey(HotKeyRef ref) {
    std::lock_guard lock(mutex_);
    // A ref that is unknown or already unregistered yields the invalid error. A key pressed before
    // unregistering still gets its release.
    return registrations_.erase(ref.value) ? noErr : eventHotKeyInvalidErr;
}

void SimulatedHotKeySystem::holdForOtherApplication(uint32_t keyCode, uint32_t modifiers) {
    std::lock_guard lock(mutex_);
    otherApplications_.insert(combination(keyCode, modifiers));
}

void SimulatedHotKeySystem::releaseForOtherApplication(uint32_t keyCode, uint32_t modifiers) {
    std::lock_guard lock(mutex_);
    // Releasing a combination that is not held does nothing.
    auto it = otherApplications_.find(combination(keyCode, modifiers));
    if (it != otherApplications_.end()) {
        otherApplications_.erase(it);
    }
}

bool SimulatedHotKeySystem::keyPressed(uint16_t keyCode, input::ModifierFlags flags) {
    const auto pressed = combination(keyCode, hotKeyModifiersOf(flags));
    std::optional<EventHotKeyID> id;
    {
        std::lock_guard lock(mutex_);
        // Registration refuses duplicate combinations, so at most one registration can match here.
        for (const auto& [ref, r] : registrations_) {
            if (combination(r.keyCode, r.modifiers) == pressed) {
                id = r.id;
                pressedKeys_[keyCode] = r.id;
                break;
            }
        }
        if (!id) {
            // A combination held by another application counts as consumed, but nothing is
            // delivered here.
            return otherApplications_.contains(pressed);
        }
    }
    // Delivered outside the lock.
    deliver(HotKeyEvent{eventClassKeyboard, eventHotKeyPressed, id});
    return true;
}

bool SimulatedHotKeySystem::keyReleased(uint16_t keyCode) {
    std::optional<EventHotKeyID> id;
    {
        std::lock_guard lock(mutex_);
        // Matched by key code alone, whatever modifiers are down at release.
        auto it = pressedKeys_.find(keyCode);
        if (it == pressedKeys_.end()) {
            return false;
        }
        id = it->second;
        pressedKeys_.erase(it);
    }
    deliver(HotKeyEvent{eventClassKeyboard, eventHotKeyReleased, id});
    return true;
}

std::vector<SimulatedHotKeySystem::Registration> SimulatedHotKeySystem::registrations() const {
    std::lock_guard lock(mutex_);
    std::vector<Registration> result;
    for (const auto& [ref, r] : registrations_) {
        result.push_back(r);
    }
    return result;
}

std::optional<SimulatedHotKeySystem::Registration>
SimulatedHotKeySystem::registrationFor(uint32_t keyCode, uint32_t modifiers) const {
    std::lock_guard lock(mutex_);
    for (const auto& [ref, r] : registrations_) {
        // Compares raw modifier bits exactly, unlike the masked comparison used for conflicts and
        // presses.
        if (r.keyCode == keyCode && r.modifiers == modifiers) {
            return r;
        }
    }
    return std::nullopt;
}

size_t SimulatedHotKeySystem::registerCallCount() const {
    std::lock_guard lock(mutex_);
    return registerCalls_;
}

} // namespace platform::sim
