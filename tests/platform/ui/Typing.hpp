#pragma once

#include "platform/input/InputEvent.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"
#include "platform/ui/ViewHost.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Key-downs for a host, as the window would deliver them.
namespace platform::ui::testing {

inline input::InputEvent keyDownEvent(uint16_t keyCode, input::ModifierFlags flags = 0) {
    input::InputEvent event;
    event.type = input::EventType::keyDown;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    return event;
}

// The key-down that types the character in the current layout (with Shift when needed).
inline std::optional<input::InputEvent> keyDownTyping(std::string_view character) {
    const auto& layouts = keyboard::KeyboardLayoutService::shared();
    for (const input::ModifierFlags flags : {input::ModifierFlags{0}, input::modifier::shift}) {
        for (uint16_t code = 0; code < 128; ++code) {
            if (layouts.character(code, flags) == character) {
                return keyDownEvent(code, flags);
            }
        }
    }
    return std::nullopt;
}

// Types the text one character at a time; answers false at once for a character the layout
// has no key for, or a key-down the host did not take.
inline bool typeText(ViewHost& host, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        const auto event = keyDownTyping(text.substr(i, length));
        if (!event || !host.keyDown(*event)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace platform::ui::testing
