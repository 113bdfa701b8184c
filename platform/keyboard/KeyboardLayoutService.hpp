#pragma once

#include "platform/input/ModifierFlags.hpp"
#include "platform/keyboard/KeyboardLayout.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform::keyboard {

// The keyboard-layout service, a seam: the keyboard layout selected now, and what its keys
// type. When another layout is selected the backend posts keyCodesChangedNotification on the
// default notification centre, on the selecting thread. The installed backend provides it.
class KeyboardLayoutService {
public:
    static constexpr const char* keyCodesChangedNotification = "keyboardKeyCodesChanged";

    static KeyboardLayoutService& shared();
    virtual ~KeyboardLayoutService() = default;

    // Any thread.
    virtual std::shared_ptr<const KeyboardLayout> currentLayout() const = 0;
    // Any thread. The layout asked for characters the current one does not give: the current
    // layout when it is ASCII-capable, else the last selected one that was.
    virtual std::shared_ptr<const KeyboardLayout> currentASCIICapableLayout() const = 0;

    // What follows is worked out from the two layouts above; any thread.

    // The key that the code types in the current layout, or none.
    std::optional<LayoutKey> key(uint16_t keyCode) const;
    // The code that types the key in the current layout, or none.
    std::optional<uint16_t> keyCode(LayoutKey key) const;
    // The character the code gives with these event modifier flags (Shift selects the shifted
    // character; the other modifiers do not change it).
    std::optional<std::string> character(uint16_t keyCode, input::ModifierFlags flags) const;
    // The same, for the modifier bits of a system hot-key registration.
    std::optional<std::string> characterForHotKeyModifiers(uint16_t keyCode,
                                                           uint32_t modifiers) const;

private:
    std::optional<std::string> characterFor(uint16_t keyCode, bool shifted) const;
};

} // namespace platform::keyboard
