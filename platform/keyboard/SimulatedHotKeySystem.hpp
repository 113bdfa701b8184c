#pragma once

#include "platform/input/ModifierFlags.hpp"
#include "platform/keyboard/HotKeySystem.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform::keyboard {

// The simulated desktop's hot-key service. Like the real one it tells combinations apart only
// by key code and the four modifiers Command, Shift, Option and Control: the side of a
// modifier and the function bit do not count. A combination held by this application or by
// another one cannot be registered again. Presses of a registered combination come from the
// simulated keyboard and never reach the applications as key events.
class SimulatedHotKeySystem final : public HotKeySystem {
public:
    struct Registration {
        uint32_t keyCode;
        uint32_t modifiers;
        EventHotKeyID id;
        HotKeyRef ref;
    };

    static SimulatedHotKeySystem& shared();

    OSStatus registerHotKey(uint32_t keyCode, uint32_t modifiers, EventHotKeyID id,
                            HotKeyRef& ref) override;
    OSStatus unregisterHotKey(HotKeyRef ref) override;
    EventHandlerRef installEventHandler(std::vector<EventTypeSpec> types,
                                        EventHandler handler) override;
    OSStatus removeEventHandler(EventHandlerRef handler) override;
    OSStatus addEventTypesToHandler(EventHandlerRef handler,
                                    std::vector<EventTypeSpec> types) override;
    OSStatus removeEventTypesFromHandler(EventHandlerRef handler,
                                         std::vector<EventTypeSpec> types) override;
    OSStatus callNextEventHandler(EventHandlerCallRef next, const HotKeyEvent& event) override;

    // Another application takes the combination, or lets it go.
    void holdForOtherApplication(uint32_t keyCode, uint32_t modifiers);
    void releaseForOtherApplication(uint32_t keyCode, uint32_t modifiers);

    // From the keyboard, on the main thread: true when a hot key took the key.
    bool keyPressed(uint16_t keyCode, input::ModifierFlags flags);
    bool keyReleased(uint16_t keyCode);

    // Hands the event to the installed handlers; returns the chain's status.
    OSStatus dispatch(const HotKeyEvent& event);

    std::vector<Registration> registrations() const;
    std::optional<Registration> registrationFor(uint32_t keyCode, uint32_t modifiers) const;
    size_t registerCallCount() const;
    // Events that every handler passed on.
    std::vector<HotKeyEvent> passedOnEvents() const;

private:
    using Combination = std::pair<uint32_t, uint32_t>; // key code, counted modifiers
    struct Handler {
        EventHandlerRef ref;
        std::vector<EventTypeSpec> types;
        EventHandler handler;
    };
    using Chain = std::vector<EventHandler>;

    SimulatedHotKeySystem() = default;
    static Combination combination(uint32_t keyCode, uint32_t modifiers);
    OSStatus runChain(const std::shared_ptr<const Chain>& chain, size_t index,
                      const HotKeyEvent& event);

    mutable std::mutex mutex_;
    std::map<uint64_t, Registration> registrations_;
    std::multiset<Combination> otherApplications_;
    std::vector<Handler> handlers_;
    std::map<uint16_t, EventHotKeyID> pressedKeys_;
    std::vector<HotKeyEvent> passedOn_;
    uint64_t nextRef_ = 1;
    size_t registerCalls_ = 0;
};

} // namespace platform::keyboard
