#include "platform/keyboard/KeyboardLayoutService.hpp"

#include "platform/notify/NotificationCenter.hpp"

namespace platform::keyboard {

namespace {
constexpr uint32_t hotKeyShiftBit = 0x200;
}

KeyboardLayoutService& KeyboardLayoutService::shared() {
    static auto* service = new KeyboardLayoutService();
    return *service;
}

KeyboardLayoutService::KeyboardLayoutService()
    : current_(KeyboardLayout::usQWERTY()), asciiCapable_(current_) {}

std::shared_ptr<const KeyboardLayout> KeyboardLayoutService::currentLayout() const {
    std::lock_guard lock(mutex_);
    return current_;
}

std::shared_ptr<const KeyboardLayout> KeyboardLayoutService::currentASCIICapableLayout() const {
    std::lock_guard lock(mutex_);
    return asciiCapable_;
}

void KeyboardLayoutService::selectLayout(std::shared_ptr<const KeyboardLayout> layout) {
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
    notify::NotificationCenter::defaultCenter().post(keyCodesChangedNotification);
}

std::optional<LayoutKey> KeyboardLayoutService::key(uint16_t keyCode) const {
    return currentLayout()->key(keyCode);
}

std::optional<uint16_t> KeyboardLayoutService::keyCode(LayoutKey key) const {
    return currentLayout()->keyCode(key);
}

std::optional<std::string> KeyboardLayoutService::character(uint16_t keyCode,
                                                            input::ModifierFlags flags) const {
    return characterFor(keyCode, (flags & input::modifier::shift) != 0);
}

std::optional<std::string>
KeyboardLayoutService::characterForHotKeyModifiers(uint16_t keyCode, uint32_t modifiers) const {
    return characterFor(keyCode, (modifiers & hotKeyShiftBit) != 0);
}

std::optional<std::string> KeyboardLayoutService::characterFor(uint16_t keyCode,
                                                               bool shifted) const {
    if (auto text = currentLayout()->character(keyCode, shifted)) {
        return text;
    }
    return currentASCIICapableLayout()->character(keyCode, shifted);
}

} // namespace platform::keyboard
