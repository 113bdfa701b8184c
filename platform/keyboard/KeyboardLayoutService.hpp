#pragma once

#include "platform/input/ModifierFlags.hpp"
#include "platform/keyboard/KeyboardLayout.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::keyboard {

// The keyboard layout selected now, and what its keys type. Selecting another layout posts
// keyCodesChangedNotification on the default notification centre, on the selecting thread.
// Any thread may ask.
class KeyboardLayoutService {
public:
    static constexpr const char* keyCodesChangedNotification = "keyboardKeyCodesChanged";

    static KeyboardLayoutService& shared();

    std::shared_ptr<const KeyboardLayout> currentLayout() const;
    // The layout asked for characters the current one does not give: the current layout when
    // it is ASCII-capable, else the last selected one that was.
    std::shared_ptr<const KeyboardLayout> currentASCIICapableLayout() const;
    void selectLayout(std::shared_ptr<const KeyboardLayout> layout);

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
    KeyboardLayoutService();
    std::optional<std::string> characterFor(uint16_t keyCode, bool shifted) const;

    mutable std::mutex mutex_;
    std::shared_ptr<const KeyboardLayout> current_;
    std::shared_ptr<const KeyboardLayout> asciiCapable_;
};

} // namespace platform::keyboard
