/*
 * Builds, converts and serialises key combinations. Every factory funnels through make, which
 * masks flags to the supported modifiers, adds the function bit for F1 to F20 and refuses a result
 * with no modifiers, or through doubled, which needs exactly one modifier. read serves both
 * lenient archive reading and strict decoding. Accessors resolve the key through the current
 * keyboard layout, falling back to QWERTY codes; doubled combinations report code 0 and empty
 * text.
 */
#include "hotkeys/tavrel/KeyCombo.hpp"

#include "platform/keyboard/KeyboardLayoutService.hpp"

namespace tavrel {

namespace {

namespace kb = platform::keyboard;
using platform::input::EventType;

// Looks up one coded entry of type T; a missing or wrongly typed entry throws when required and
// otherwise gives none.
template <class T>
std::optional<T> entry(const CodedForm& form, const std::string& key, bool required) {
    auto it = form.find(key);
    if (it == form.end()) {
        if (required) {
            throw DecodingError("missing entry \"" + key + "\"");
        }
        return std::nullopt;
    }
    if (const T* value = std::get_if<T>(&it->second)) {
        return *value;
    }
    if (required) {
        throw DecodingError("entry \"" + key + "\" has the wrong type");
    }
    return std::nullopt;
}

} // namespace

std::optional<KeyCombo> KeyCombo::make(LayoutKey key, ModifierFlags flags) {
    ModifierFlags f = filterModifierFlags(flags);
    // Example: F5 with no flags gets the function bit and is valid; a with no flags leaves 0 and
    // gives none.
    if (isFunctionKey(key)) {
        f |= platform::input::modifier::function;
    }
    if (f == 0) {
        return std::nullopt;
    }
    return KeyCombo(key, cocoaToCarbonModifiers(true, f), false);
}

std::optional<KeyCombo> KeyCombo::withHotKeyModifiers(LayoutKey key, HotKeyModifiers bits) {
    return make(key, carbonToCocoaModifiers(bits));
}

std::optional<KeyCombo> KeyCombo::fromQWERTYCode(int64_t code, HotKeyModifiers bits) {
    auto key = kb::layoutKeyForQWERTYCode(code);
    return key ? withHotKeyModifiers(*key, bits) : std::nullopt;
}

std::optional<KeyCombo> KeyCombo::fromQWERTYCodeAndFlags(int64_t code, ModifierFlags flags) {
    auto key = kb::layoutKeyForQWERTYCode(code);
    return key ? make(*key, flags) : std::nullopt;
}

std::optional<KeyCombo> KeyCombo::doubled(ModifierFlags flags) {
    if (!hasExactlyOneModifier(flags)) {
        return std::nullopt;
    }
    // The key is a fixed placeholder; only the filtered modifier bits and the doubled flag carry
    // meaning.
    return KeyCombo(LayoutKey::a, cocoaToCarbonModifiers(false, filterModifierFlags(flags)), true);
}

std::optional<KeyCombo> KeyCombo::doubledWithHotKeyModifiers(HotKeyModifiers bits) {
    return doubled(carbonToCocoaModifiers(bits));
}

std::optional<KeyCombo> KeyCombo::fromEvent(const platform::input::InputEvent& event) {
    if (event.type != EventType::keyDown && event.type != EventType::keyUp &&
        event.type != EventType::flagsChanged) {
        return std::nullopt;
    }
    auto key = kb::KeyboardLayoutService::shared().key(event.keyCode);
    // Key codes the layout service does not map are read as QWERTY codes.
    if (!key) {
        key = kb::layoutKeyForQWERTYCode(event.keyCode);
    }
    return key ? make(*key, event.modifierFlags) : std::nullopt;
}

std::optional<KeyCombo> KeyCombo::read(const CodedForm& form, bool decoder) {
    const bool doubled = entry<bool>(form, "doubledModifiers", decoder).value_or(false);
    const auto modifiers = entry<int64_t>(form, "modifiers", decoder).value_or(0);
    // A doubled entry takes its modifiers as stored, unchecked, and ignores any key entries.
    if (doubled) {
        return KeyCombo(LayoutKey::a, modifiers, true);
    }
    // A key name wins over codes; keyCode is tried before QWERTYKeyCode, both read leniently even
    // when decoding, so only the lack of any usable code throws InitializeError.
    if (form.contains("key")) {
        auto name = entry<std::string>(form, "key", decoder);
        auto key = name ? kb::layoutKeyNamed(*name) : std::nullopt;
        if (!key) {
            if (decoder) {
                throw DecodingError("unknown key name");
            }
            return std::nullopt;
        }
        return KeyCombo(*key, modifiers, false);
    }
    auto code = entry<int64_t>(form, "keyCode", false);
    if (!code) {
        code = entry<int64_t>(form, "QWERTYKeyCode", false);
    }
    auto key = code ? kb::layoutKeyForQWERTYCode(*code) : std::nullopt;
    if (!key) {
        if (decoder) {
            throw InitializeError();
        }
        return std::nullopt;
    }
    return KeyCombo(*key, modifiers, false);
}

std::optional<KeyCombo> KeyCombo::fromArchive(const CodedForm& form) {
    return read(form, false);
}

KeyCombo KeyCombo::decode(const CodedForm& form) {
    // The dereference needs a value: read with decoder set throws on every path that would
    // otherwise give none.
    return *read(form, true);
}

CodedForm KeyCombo::encode() const {
    // A doubled combination also writes its placeholder key name, which read ignores because
    // doubledModifiers is true.
    return CodedForm{{"key", std::string(kb::name(key_))},
                     {"modifiers", modifiers_},
                     {"doubledModifiers", doubledModifiers_}};
}

std::optional<KeyCombo> KeyCombo::copy() const {
    return doubledModifiers_ ? doubled(keyEquivalentModifierMask())
                             : make(key_, keyEquivalentModifierMask());
}

uint16_t KeyCombo::layoutKeyCode() const {
    if (doubledModifiers_) {
        return 0;
    }
    // The current layout's code for the key, else its QWERTY code.
    return kb::KeyboardLayoutService::shared().keyCode(key_).value_or(kb::qwertyKeyCode(key_));
}

int64_t KeyCombo::QWERTYKeyCode() const {
    return doubledModifiers_ ? 0 : kb::qwertyKeyCode(key_);
}

std::string KeyCombo::layoutCharacter() const {
    if (doubledModifiers_) {
        return {};
    }
    return kb::KeyboardLayoutService::shared()
        .characterForHotKeyModifiers(layoutKeyCode(), static_cast<uint32_t>(modifiers_))
        .value_or("");
}

std::string KeyCombo::keyEquivalent() const {
    if (doubledModifiers_) {
        return {};
    }
    // Only a letter with Shift in the mask is looked up shifted; every other modifier is left out
    // of the lookup.
    const bool shifted = isLetter(key_) && shiftOnly(keyEquivalentModifierMask()) != 0;
    const ModifierFlags f = shifted ? platform::input::modifier::shift : 0;
    return kb::KeyboardLayoutService::shared().character(layoutKeyCode(), f).value_or("");
}

ModifierFlags KeyCombo::keyEquivalentModifierMask() const {
    return carbonToCocoaModifiers(modifiers_);
}

std::string KeyCombo::modifierSymbols() const {
    std::string text;
    for (const auto& symbol : modifierSymbolList(keyEquivalentModifierMask())) {
        text += symbol;
    }
    return text;
}

bool KeyCombo::operator==(const KeyCombo& other) const {
    // Keys compare by name.
    return kb::name(key_) == kb::name(other.key_) && modifiers_ == other.modifiers_ &&
           doubledModifiers_ == other.doubledModifiers_;
}

} // namespace tavrel
