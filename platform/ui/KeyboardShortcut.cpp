/*
 * Tests a keyboard event against a shortcut. It matches only a key-down of the same key code whose
 * shift, control, option and command bits equal the shortcut's.
 */
#include "platform/ui/KeyboardShortcut.hpp"

namespace platform::ui {

bool KeyboardShortcut::matches(const input::InputEvent& event) const {
    constexpr auto relevant = input::modifier::shift | input::modifier::control |
                              input::modifier::option | input::modifier::command;
    return event.type == input::EventType::keyDown && event.keyCode == keyCode &&
           (event.modifierFlags & relevant) == (modifiers & relevant);
}

} // namespace platform::ui
