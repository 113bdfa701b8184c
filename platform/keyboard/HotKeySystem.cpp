/*
 * Hands each hot-key event from the backend to the shared dispatcher's handler chain.
 */
#include "platform/keyboard/HotKeySystem.hpp"

#include "platform/keyboard/HotKeyEventDispatcher.hpp"

namespace platform::keyboard {

OSStatus HotKeySystem::deliver(const HotKeyEvent& event) {
    return HotKeyEventDispatcher::shared().dispatch(event);
}

} // namespace platform::keyboard
