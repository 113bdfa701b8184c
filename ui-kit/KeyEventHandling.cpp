/*
 * Sorts key-downs for a recorder. keyOf identifies the key, and keyDown handles Escape first, then
 * accepts either a key from the allowed set or one that passes the alphanumeric rule, writing both
 * bindings. The label functions ask the shared KeyboardLayoutService what a key types in the
 * current layout and use special glyphs or names where it has none.
 */
#include "ui-kit/KeyEventHandling.hpp"

#include "foundation/StringHelpers.hpp"
#include "foundation/UnicodeText.hpp"
#include "hotkeys/tavrel/KeyCombo.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"

#include <algorithm>
#include <cctype>

namespace kelvara {

namespace keyboard = platform::keyboard;

namespace {

std::optional<LayoutKey> keyOf(const platform::appkit::Event& event) {
    // The combo's key is preferred; the QWERTY key-code table is the fallback when no combo can be
    // built.
    if (const auto combo = tavrel::KeyCombo::fromEvent(event)) {
        return combo->key();
    }
    return keyboard::layoutKeyForQWERTYCode(event.keyCode);
}

// The default rule: the character the key types with the event's Shift (the other modifiers
// do not change it), lower-cased, is a digit or a letter. So Shift-1 types "!" and is ignored.
bool isAlphanumeric(const platform::appkit::Event& event) {
    auto text =
        keyboard::KeyboardLayoutService::shared().character(event.keyCode, event.modifierFlags);
    if (!text) {
        return false;
    }
    // Lower-cases byte by byte, so only ASCII letters change.
    std::transform(text->begin(), text->end(), text->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return asciiLowercaseAlphanumericsSet().contains(*text);
}

} // namespace

bool KeyEventHandling::keyDown(const platform::appkit::Event& event) const {
    const auto pressed = keyOf(event);
    if (!pressed) {
        // A key that cannot be identified is swallowed and recording goes on.
        return true;
    }
    // Checked only after the key was identified, so an Escape that keyOf cannot identify does not
    // cancel.
    if (event.keyCode == kEscapeKeyCode) {
        recording.set(false);
        if (onCancel) {
            onCancel();
        }
        return true;
    }
    const bool accepted = allowedKeys ? allowedKeys->contains(*pressed) : isAlphanumeric(event);
    // A rejected key is consumed but leaves recording on, waiting for another key.
    if (accepted) {
        recording.set(false);
        key.set(*pressed);
    }
    return true;
}

std::string keyCapLabel(LayoutKey key) {
    if (key == LayoutKey::return_) {
        return "⏎";
    }
    if (key == LayoutKey::space) {
        return "⎵";
    }
    const auto character =
        keyboard::KeyboardLayoutService::shared().character(keyboard::qwertyKeyCode(key), 0);
    return uppercased(character ? *character : std::string(keyboard::name(key)));
}

std::string keyLabel(uint16_t keyCode) {
    if (auto character = keyboard::KeyboardLayoutService::shared().character(keyCode, 0)) {
        // Returned as the layout gives it, not upper-cased as keyCapLabel does.
        return *character;
    }
    const auto key = keyboard::layoutKeyForQWERTYCode(keyCode);
    return key ? keyCapLabel(*key) : std::string();
}

} // namespace kelvara
