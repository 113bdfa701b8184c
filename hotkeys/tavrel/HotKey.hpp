#pragma once

#include "hotkeys/tavrel/KeyCombo.hpp"
#include "platform/keyboard/HotKeyEvents.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavrel {

using platform::keyboard::OSStatus;

class HotKey;
using HotKeyPtr = std::shared_ptr<HotKey>;

// A named global hotkey: a key combination and what runs when it is pressed. The centre
// gives it a system id and registration while it is registered.
class HotKey : public std::enable_shared_from_this<HotKey> {
public:
    // Where the handler runs: main, submitted to the main queue; session, at once, inside the
    // system's event callback.
    enum class ActionQueue { main = 0, session = 1 };
    using Handler = std::function<void(HotKey&)>;

    static HotKeyPtr make(std::string identifier, KeyCombo keyCombo, ActionQueue actionQueue,
                          bool detectKeyHold, Handler handler);

    const std::string& identifier() const { return identifier_; }
    const KeyCombo& keyCombo() const { return keyCombo_; }
    ActionQueue actionQueue() const { return actionQueue_; }

    // Runs the handler; noErr, or eventNotHandledErr when the press is to be passed on to the
    // next event handler (also when there is no handler).
    OSStatus invoke();
    // Registers with or unregisters from the shared centre.
    bool register_();
    void unregister();

    bool operator==(const HotKey& other) const;

    bool detectKeyHold;
    // When set, the next handled press is also passed on to the next event handler.
    bool forwardNextEvent = false;
    // Set by the centre while the system knows the hotkey.
    std::optional<uint32_t> hotKeyId;
    std::optional<platform::keyboard::HotKeyRef> hotKeyRef;

    HotKey(std::string identifier, KeyCombo keyCombo, ActionQueue actionQueue, bool detectKeyHold,
           Handler callback);

private:
    void run(std::function<void()> work);

    std::string identifier_;
    KeyCombo keyCombo_;
    Handler callback_;
    ActionQueue actionQueue_;
};

} // namespace tavrel
