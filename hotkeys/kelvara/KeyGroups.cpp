/*
 * Defines the fixed key groups that may carry hotkeys, and the key-code sets derived from them for
 * the current keyboard layout. The groups are built once as static lists. The code sets are made
 * at first use by resolving each key through the layout service, falling back to its US ANSI code,
 * and recomputeKeyCodeSets builds them again. Letters are numbers taken out of the alphanumeric
 * group, both as keys and as codes, and every code set also has an int copy.
 */
#include "hotkeys/kelvara/KeyGroups.hpp"

#include "platform/keyboard/KeyboardLayoutService.hpp"

#include <algorithm>

namespace kelvara {

namespace {

namespace kb = platform::keyboard;
using K = LayoutKey;

KeyCodeSet codesOf(const KeyList& keys) {
    KeyCodeSet codes;
    for (auto key : keys) {
        codes.insert(keyCodeInCurrentLayout(key));
    }
    return codes;
}

IntKeyCodeSet asInt(const KeyCodeSet& codes) {
    return IntKeyCodeSet(codes.begin(), codes.end());
}

KeyCodeSets makeKeyCodeSets() {
    KeyCodeSets s;
    s.numberKeyCodes = codesOf(numberKeys());
    s.functionKeyCodes = codesOf(functionKeys());
    s.alphanumericKeyCodes = codesOf(alphanumericKeys());
    s.symbolKeyCodes = codesOf(symbolKeys());
    // set_difference needs sorted ranges, which std::set gives; a letter code that equals a number
    // code in this layout is left out.
    std::set_difference(s.alphanumericKeyCodes.begin(), s.alphanumericKeyCodes.end(),
                        s.numberKeyCodes.begin(), s.numberKeyCodes.end(),
                        std::inserter(s.letterKeyCodes, s.letterKeyCodes.end()));
    for (const auto* part :
         {&s.functionKeyCodes, &s.numberKeyCodes, &s.alphanumericKeyCodes, &s.symbolKeyCodes}) {
        // Numbers are inserted twice, once directly and once inside the alphanumerics; the set
        // keeps one copy.
        s.allowedHotkeyKeyCodes.insert(part->begin(), part->end());
    }
    s.numberKeyCodesAsInt = asInt(s.numberKeyCodes);
    s.functionKeyCodesAsInt = asInt(s.functionKeyCodes);
    s.alphanumericKeyCodesAsInt = asInt(s.alphanumericKeyCodes);
    s.symbolKeyCodesAsInt = asInt(s.symbolKeyCodes);
    s.letterKeyCodesAsInt = asInt(s.letterKeyCodes);
    s.allowedHotkeyKeyCodesAsInt = asInt(s.allowedHotkeyKeyCodes);
    return s;
}

KeyCodeSets& current() {
    // Allocated once and never freed; setKeyCodeSets assigns into it, so references returned by
    // keyCodeSets() stay valid but see the new contents.
    static auto* sets = new KeyCodeSets(makeKeyCodeSets());
    return *sets;
}

KeyList concatenated(std::initializer_list<const KeyList*> lists) {
    KeyList all;
    for (const auto* list : lists) {
        all.insert(all.end(), list->begin(), list->end());
    }
    return all;
}

} // namespace

const KeyList& numberKeys() {
    static const KeyList keys{K::zero, K::one, K::two,   K::three, K::four,
                              K::five, K::six, K::seven, K::eight, K::nine};
    return keys;
}

const KeyList& functionKeys() {
    static const KeyList keys(platform::keyboard::functionRowKeys().begin(),
                              platform::keyboard::functionRowKeys().end());
    return keys;
}

const KeyList& alphanumericKeys() {
    static const KeyList keys = [] {
        KeyList letters{K::q, K::w, K::e, K::r, K::t, K::y, K::u, K::i, K::o,
                        K::p, K::a, K::s, K::d, K::f, K::g, K::h, K::j, K::k,
                        K::l, K::z, K::x, K::c, K::v, K::b, K::n, K::m};
        // Numbers come first, then the letters in keyboard row order: ten keys plus twenty-six.
        return concatenated({&numberKeys(), &letters});
    }();
    return keys;
}

const KeyList& symbolKeys() {
    static const KeyList keys{K::equal, K::minus,     K::rightBracket, K::leftBracket,
                              K::quote, K::semicolon, K::backslash,    K::section,
                              K::comma, K::slash,     K::period,       K::grave};
    return keys;
}

const KeyList& letterKeys() {
    static const KeyList keys = subtractingKeys(alphanumericKeys(), numberKeys());
    return keys;
}

const KeyList& allowedHotkeyKeys() {
    static const KeyList keys = concatenated({&functionKeys(), &alphanumericKeys(), &symbolKeys()});
    return keys;
}

KeyList subtractingKeys(const KeyList& list, const KeyList& other) {
    KeyList result;
    // Keys match by name, not by enum value, with a linear scan for each key; for example,
    // alphanumerics minus numbers gives the 26 letters, q first.
    std::copy_if(list.begin(), list.end(), std::back_inserter(result), [&](LayoutKey key) {
        return std::none_of(other.begin(), other.end(),
                            [key](LayoutKey o) { return kb::name(o) == kb::name(key); });
    });
    return result;
}

uint16_t keyCodeInCurrentLayout(LayoutKey key) {
    // Falls back to the US ANSI code when the layout service has no code for the key.
    return kb::KeyboardLayoutService::shared().keyCode(key).value_or(kb::qwertyKeyCode(key));
}

const KeyCodeSets& keyCodeSets() {
    return current();
}

void setKeyCodeSets(KeyCodeSets sets) {
    current() = std::move(sets);
}

void recomputeKeyCodeSets() {
    setKeyCodeSets(makeKeyCodeSets());
}

} // namespace kelvara
