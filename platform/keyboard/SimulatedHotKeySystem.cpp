/*
 * Provides a process-wide hot-key service whose state sits behind one mutex: registrations, holds
 * by other applications, handlers, currently pressed hot keys and passed-on events. Registration
 * and matching compare Combinations, that is, a key code plus only the counted modifier bits.
 * keyPressed looks up a registration and records its id under the key code, so keyReleased can
 * send the matching release. dispatch copies the matching handlers into a chain under the lock and
 * then runs it without the lock. Hot-key refs and handler refs come from one counter, so they
 * never share a value.
 */
#include "platform/keyboard/SimulatedHotKeySystem.hpp"

#include <algorithm>

namespace platform::keyboard {

namespace {

// These four bits are the only ones a Combination keeps. For example, Command+Shift registers as
// 0x100 | 0x200 = 0x300.
constexpr uint32_t hotKeyCommand = 0x100;
constexpr uint32_t hotKeyShift = 0x200;
constexpr uint32_t hotKeyOption = 0x800;
constexpr uint32_t hotKeyControl = 0x1000;
constexpr uint32_t countedModifiers = hotKeyCommand | hotKeyShift | hotKeyOption | hotKeyControl;

// Drops the device and function bits, so left and right Shift both give hotKeyShift and match the
// same registration.
uint32_t hotKeyModifiersOf(input::ModifierFlags flags) {
    uint32_t bits = 0;
    if (flags & input::modifier::command) {
        bits |= hotKeyCommand;
    }
    if (flags & input::modifier::shift) {
        bits |= hotKeyShift;
    }
    if (flags & input::modifier::option) {
        bits |= hotKeyOption;
    }
    if (flags & input::modifier::control) {
        bits |= hotKeyControl;
    }
    return bits;
}

// A handler matches on the event's class and kind pair.
bool handles(const std::vector<EventTypeSpec>& types, const HotKeyEvent& event) {
    return std::find(types.begin(), types.end(), EventTypeSpec{event.eventClass, event.kind}) !=
           types.end();
}

} // namespace

// Allocated with new and never deleted, so it stays alive through static destruction; the static's
// initialisation runs once.
SimulatedHotKeySystem& SimulatedHotKeySystem::shared() {
    static auto* system = new SimulatedHotKeySystem();
    return *system;
}

SimulatedHotKeySystem::Combination SimulatedHotKeySystem::combination(uint32_t keyCode,
                                                                      uint32_t modifiers) {
    // Masks away non-counted bits, so any modifiers word with extra bits gives the same
    // combination as its counted bits alone.
    return {keyCode, modifiers & countedModifiers};
}

OSStatus SimulatedHotKeySystem::registerHotKey(uint32_t keyCode, uint32_t modifiers,
                                               EventHotKeyID id, HotKeyRef& ref) {
    std::lock_guard lock(mutex_);
    // Counted even for attempts that fail below.
    ++registerCalls_;
    const auto wanted = combination(keyCode, modifiers);
    // Taken if another application holds the combination, or if any existing registration here
    // maps to it. The stored modifiers stay raw.
    const bool taken = otherApplications_.contains(wanted) ||
                       std::any_of(registrations_.begin(), registrations_.end(), [&](auto& r) {
                           return combination(r.second.keyCode, r.second.modifiers) == wanted;
                       });
    if (taken) {
        return eventHotKeyExistsErr;
    }
    // ref is written only on success.
    ref = HotKeyRef{nextRef_++};
    registrations_[ref.value] = Registration{keyCode, modifiers, id, ref};
    return noErr;
}

OSStatus SimulatedHotKeySystem::unregisterHotKey(HotKeyRef ref) {
    std::lock_guard lock(mutex_);
    // An unknown or already-removed ref gives eventHotKeyInvalidErr. A key pressed before
    // unregistering keeps its pressedKeys_ entry, so its release is still dispatched.
    return registrations_.erase(ref.value) ? noErr : eventHotKeyInvalidErr;
}

EventHandlerRef SimulatedHotKeySystem::installEventHandler(std::vector<EventTypeSpec> types,
                                                           EventHandler handler) {
    std::lock_guard lock(mutex_);
    // Draws from the same counter as hot-key refs.
    EventHandlerRef ref{nextRef_++};
    handlers_.push_back({ref, std::move(types), std::move(handler)});
    return ref;
}

OSStatus SimulatedHotKeySystem::removeEventHandler(EventHandlerRef handler) {
    std::lock_guard lock(mutex_);
    // erase_if returns how many were removed; zero means the ref was unknown.
    const auto removed =
        std::erase_if(handlers_, [&](const Handler& h) { return h.ref == handler; });
    return removed ? noErr : eventParameterNotFoundErr;
}

OSStatus SimulatedHotKeySystem::addEventTypesToHandler(EventHandlerRef handler,
                                                       std::vector<EventTypeSpec> types) {
    std::lock_guard lock(mutex_);
    // Types already present are skipped. The call still returns noErr when it adds nothing.
    for (auto& h : handlers_) {
        if (h.ref == handler) {
            for (const auto& type : types) {
                if (std::find(h.types.begin(), h.types.end(), type) == h.types.end()) {
                    h.types.push_back(type);
                }
            }
            return noErr;
        }
    }
    return eventParameterNotFoundErr;
}

OSStatus SimulatedHotKeySystem::removeEventTypesFromHandler(EventHandlerRef handler,
                                                            std::vector<EventTypeSpec> types) {
    std::lock_guard lock(mutex_);
    for (auto& h : handlers_) {
        if (h.ref == handler) {
            // Types the handler does not have are ignored.
            std::erase_if(h.types, [&](const EventTypeSpec& t) {
                return std::find(types.begin(), types.end(), t) != types.end();
            });
            return noErr;
        }
    }
    return eventParameterNotFoundErr;
}

OSStatus SimulatedHotKeySystem::dispatch(const HotKeyEvent& event) {
    // The chain lives in a shared_ptr so each EventHandlerCallRef can keep it alive. It is copied
    // under the lock and run after unlocking, so handlers can call back into this object, which
    // locks the same non-recursive mutex. Reverse order means the last-installed handler runs
    // first.
    auto chain = std::make_shared<Chain>();
    {
        std::lock_guard lock(mutex_);
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (handles(it->types, event)) {
                chain->push_back(it->handler);
            }
        }
    }
    return runChain(chain, 0, event);
}

OSStatus SimulatedHotKeySystem::callNextEventHandler(EventHandlerCallRef next,
                                                     const HotKeyEvent& event) {
    // The chain is stored type-erased in the call ref. A ref without one counts as not handled and
    // is not recorded as passed on.
    auto chain = std::static_pointer_cast<const Chain>(next.chain);
    if (!chain) {
        return eventNotHandledErr;
    }
    return runChain(chain, next.next, event);
}

OSStatus SimulatedHotKeySystem::runChain(const std::shared_ptr<const Chain>& chain, size_t index,
                                         const HotKeyEvent& event) {
    // Reaching the end means every handler passed the event on. For example, a chain of two
    // reaches index 2 and records the event.
    if (index >= chain->size()) {
        std::lock_guard lock(mutex_);
        passedOn_.push_back(event);
        return eventNotHandledErr;
    }
    // The handler receives a ref to index + 1. The next handler runs only if this one calls
    // callNextEventHandler with that ref.
    return (*chain)[index](EventHandlerCallRef{chain, index + 1}, event);
}

// A multiset, so two holds of the same combination need two releases.
void SimulatedHotKeySystem::holdForOtherApplication(uint32_t keyCode, uint32_t modifiers) {
    std::lock_guard lock(mutex_);
    otherApplications_.insert(combination(keyCode, modifiers));
}

void SimulatedHotKeySystem::releaseForOtherApplication(uint32_t keyCode, uint32_t modifiers) {
    std::lock_guard lock(mutex_);
    auto it = otherApplications_.find(combination(keyCode, modifiers));
    // Removes a single occurrence; releasing a combination nobody holds does nothing.
    if (it != otherApplications_.end()) {
        otherApplications_.erase(it);
    }
}

// Registration refuses duplicate combinations, so at most one registration can match. The pressed
// id is stored under the raw key code. A combination held only by another application returns true
// with no dispatch and no pressedKeys_ entry. The event is dispatched after the lock is released.
bool SimulatedHotKeySystem::keyPressed(uint16_t keyCode, input::ModifierFlags flags) {
    const auto pressed = combination(keyCode, hotKeyModifiersOf(flags));
    std::optional<EventHotKeyID> id;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [ref, r] : registrations_) {
            if (combination(r.keyCode, r.modifiers) == pressed) {
                id = r.id;
                pressedKeys_[keyCode] = r.id;
                break;
            }
        }
        if (!id) {
            return otherApplications_.contains(pressed);
        }
    }
    dispatch(HotKeyEvent{eventClassKeyboard, eventHotKeyPressed, id});
    return true;
}

// The release matches only on key code, so the modifiers may already be up. Keys swallowed for
// another application have no entry here, so their release gives false.
bool SimulatedHotKeySystem::keyReleased(uint16_t keyCode) {
    std::optional<EventHotKeyID> id;
    {
        std::lock_guard lock(mutex_);
        auto it = pressedKeys_.find(keyCode);
        if (it == pressedKeys_.end()) {
            return false;
        }
        id = it->second;
        pressedKeys_.erase(it);
    }
    dispatch(HotKeyEvent{eventClassKeyboard, eventHotKeyReleased, id});
    return true;
}

// A snapshot in ascending ref order.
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
        // Compares the raw stored values, not combinations, so a registration made with extra
        // non-counted bits is found only with those same bits.
        if (r.keyCode == keyCode && r.modifiers == modifiers) {
            return r;
        }
    }
    return std::nullopt;
}

// Includes failed registration attempts.
size_t SimulatedHotKeySystem::registerCallCount() const {
    std::lock_guard lock(mutex_);
    return registerCalls_;
}

// Returns a copy, so later dispatches do not change the caller's list.
std::vector<HotKeyEvent> SimulatedHotKeySystem::passedOnEvents() const {
    std::lock_guard lock(mutex_);
    return passedOn_;
}

} // namespace platform::keyboard
