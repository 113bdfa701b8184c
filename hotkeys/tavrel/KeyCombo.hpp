#pragma once

#include "hotkeys/tavrel/CodedForm.hpp"
#include "hotkeys/tavrel/LayoutKeyTraits.hpp"
#include "hotkeys/tavrel/ModifierFlags.hpp"
#include "platform/input/InputEvent.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tavrel {

// A key of the current keyboard layout with its modifiers, kept as system hot-key bits; or a
// double tap of one modifier key (then the key is always a). Immutable.
class KeyCombo {
public:
    // Raised by decode when the coded key code names no key.
    struct InitializeError : std::runtime_error {
        InitializeError() : std::runtime_error("the key code names no key") {}
    };

    // The flags are masked to the supported modifiers; F1 to F20 always carry the function
    // bit. None when no flag is left (a key other than F1 to F20 needs a modifier).
    static std::optional<KeyCombo> make(LayoutKey key, ModifierFlags flags);
    static std::optional<KeyCombo> withHotKeyModifiers(LayoutKey key, HotKeyModifiers bits);
    static std::optional<KeyCombo> fromQWERTYCode(int64_t code, HotKeyModifiers bits);
    static std::optional<KeyCombo> fromQWERTYCodeAndFlags(int64_t code, ModifierFlags flags);
    // A double tap of exactly one of Command, Option, Control, Shift.
    static std::optional<KeyCombo> doubled(ModifierFlags flags);
    static std::optional<KeyCombo> doubledWithHotKeyModifiers(HotKeyModifiers bits);
    // From a key-down, key-up or flags-changed event.
    static std::optional<KeyCombo> fromEvent(const platform::input::InputEvent& event);

    // Archive reading is lenient (missing entries read as false or 0) and gives none on a bad
    // key; decoding requires the entries and throws DecodingError or InitializeError.
    static std::optional<KeyCombo> fromArchive(const CodedForm& form);
    static KeyCombo decode(const CodedForm& form);
    CodedForm encode() const;

    // A new combination made through the constructors from keyEquivalentModifierMask, not a
    // field copy: it may come out as none.
    std::optional<KeyCombo> copy() const;

    LayoutKey key() const { return key_; }
    HotKeyModifiers modifiers() const { return modifiers_; }
    bool doubledModifiers() const { return doubledModifiers_; }

    uint16_t layoutKeyCode() const;
    int64_t QWERTYKeyCode() const;
    std::string layoutCharacter() const;
    std::string keyEquivalent() const;
    ModifierFlags keyEquivalentModifierMask() const;
    std::string modifierSymbols() const;

    bool operator==(const KeyCombo& other) const;

private:
    KeyCombo(LayoutKey key, HotKeyModifiers modifiers, bool doubledModifiers)
        : key_(key), modifiers_(modifiers), doubledModifiers_(doubledModifiers) {}
    static std::optional<KeyCombo> read(const CodedForm& form, bool decoder);

    LayoutKey key_;
    HotKeyModifiers modifiers_;
    bool doubledModifiers_;
};

} // namespace tavrel
