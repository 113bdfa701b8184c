/*
 * Derived lookups that fetch the current layout again on each call and pass the question on to it.
 * A selection change between two calls can therefore make them answer from different layouts.
 * Character queries reduce the modifiers to a single Shift bool and fall back to the ASCII-capable
 * layout.
 */
#include "platform/keyboard/KeyboardLayoutService.hpp"

#include "platform/keyboard/HotKeyModifiers.hpp"

namespace platform::keyboard {

std::optional<LayoutKey> KeyboardLayoutService::key(uint16_t keyCode) const {
    return currentLayout()->key(keyCode);
}

std::optional<uint16_t> KeyboardLayoutService::keyCode(LayoutKey key) const {
    return currentLayout()->keyCode(key);
}

std::optional<std::string> KeyboardLayoutService::character(uint16_t keyCode,
                                                            input::ModifierFlags flags) const {
    // Only the Shift bit counts; Command, Option and the rest are ignored.
    return characterFor(keyCode, (flags & input::modifier::shift) != 0);
}

std::optional<std::string>
KeyboardLayoutService::characterForHotKeyModifiers(uint16_t keyCode, uint32_t modifiers) const {
    // Hot-key modifier bits use their own Shift bit, not the event flag.
    return characterFor(keyCode, (modifiers & hotKeyModifier::shift) != 0);
}

std::optional<std::string> KeyboardLayoutService::characterFor(uint16_t keyCode,
                                                               bool shifted) const {
    // The fallback runs only when the current layout gives no text. When the current layout is
    // itself the ASCII-capable one, the second lookup asks the same layout again and also gives
    // none.
    if (auto text = currentLayout()->character(keyCode, shifted)) {
        return text;
    }
    return currentASCIICapableLayout()->character(keyCode, shifted);
}

} // namespace platform::keyboard
