#pragma once

#include "platform/input/ModifierFlags.hpp"
#include "platform/keyboard/HotKeySystem.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform::sim {

// The simulated desktop's hot-key service. Like the real one it tells combinations apart only
// by key code and the four modifiers Command, Shift, Option and Control: the side of a
// modifier and the function bit do not count. A combination held by this application or by
// another one cannot be registered again. Presses of a registered combination come from the
// simulated keyboard and never reach the applications as key events.
class SimulatedHotKeySystem final : public keyboard::HotKeySystem {
public:
    struct Registration {
        uint32_t keyCode;
        uint32_t modifiers;
        keyboard::EventHotKeyID id;
        keyboard::HotKeyRef ref;
    };

    static SimulatedHotKeySystem& shared();

    keyboard::OSStatus registerHotKey(uint32_t keyCode, uint32_t modifiers,
                                      keyboard::EventHotKeyID id,
                                      keyboard::HotKeyRef& ref) override;
    keyboard::OSStatus unregisterHotKey(keyboard::HotKeyRef ref) override;

    // Another application takes the combination, or lets it go.
    void holdForOtherApplication(uint32_t keyCode, uint32_t modifiers);
    void releaseForOtherApplication(uint32_t keyCode, uint32_t modifiers);

    // From the keyboard, on the main thread: true when a hot key took the key.
    bool keyPressed(uint16_t keyCode, input::ModifierFlags flags);
    bool keyReleased(uint16_t keyCode);

    std::vector<Registration> registrations() const;
    std::optional<Registration> registrationFor(uint32_t keyCode, uint32_t modifiers) const;
    size_t registerCallCount() const;

private:
    using Combination = std::pair<uint32_t, uint32_t>; // key code, counted modifiers
    SimulatedHotKeySystem() = default;
    static Combination combination(uint32_t keyCode, uint32_t modifiers);

    mutable std::mutex mutex_;
    std::map<uint64_t, Registration> registrations_;
    std::multiset<Combination> otherApplications_;
    std::map<uint16_t, keyboard::EventHotKeyID> pressedKeys_;
    uint64_t nextRef_ = 1;
    size_t registerCalls_ = 0;
};

} // namespace platform::sim
