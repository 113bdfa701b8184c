/*
 * Holds the current keyboard layout and the last ASCII-capable one behind a mutex, both starting
 * as US QWERTY. Selecting a layout replaces the ASCII-capable one only when the new layout is
 * ASCII capable, then posts key-codes-changed.
 */
#include "platform/sim/SimulatedKeyboardLayouts.hpp"

#include "platform/notify/NotificationCenter.hpp"

namespace platform::sim {

using keyboard::KeyboardLayout;

SimulatedKeyboardLayouts& SimulatedKeyboardLayouts::shared() {
    static auto* layouts = new SimulatedKeyboardLayouts();
    return *layouts;
}

SimulatedKeyboardLayouts::SimulatedKeyboardLayouts()
    : current_(KeyboardLayout::usQWERTY()), asciiCapable_(current_) {}

std::shared_ptr<const KeyboardLayout> SimulatedKeyboardLayouts::currentLayout() const {
    std::lock_guard lock(mutex_);
    return current_;
}

std::shared_ptr<const KeyboardLayout> SimulatedKeyboardLayouts::currentASCIICapableLayout() const {
    std::lock_guard lock(mutex_);
    return asciiCapable_;
}

void SimulatedKeyboardLayouts::selectLayout(std::shared_ptr<const KeyboardLayout> layout) {
    {
        std::lock_guard lock(mutex_);
        if (layout == current_) {
            return;
        }
        current_ = layout;
        if (layout->isASCIICapable()) {
            asciiCapable_ = layout;
        }
    }
    // Posted after the lock is released, so observers can read the layouts back without contending
    // for the mutex.
    notify::NotificationCenter::defaultCenter().post(keyCodesChangedNotification);
}

} // namespace platform::sim
