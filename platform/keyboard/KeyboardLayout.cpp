/*
 * Builds the two shipped layouts as maps from virtual key code to Entry and answers lookups on
 * them. The US map is made in two passes: every key except the JIS-only ones goes in at its US
 * ANSI code with no characters, then the printable keys fill in their characters. The German map
 * is a copy of the US one with some codes overwritten. Each layout is built once into a
 * function-local static and handed out as a shared pointer to const, so every lookup only reads.
 */
#include "platform/keyboard/KeyboardLayout.hpp"

#include <utility>
#include <vector>

namespace platform::keyboard {

namespace {

using Entry = KeyboardLayout::Entry;
using K = LayoutKey;

// One printable key with its unshifted and shifted text; the literals are copied into the Entry
// strings by usEntries.
struct Typed {
    LayoutKey key;
    const char* plain;
    const char* shifted;
};

// The printable keys of the US layout; other keys type no character.
const std::vector<Typed>& usCharacters() {
    // Built on the first call only; the language makes that first initialisation run once, even if
    // several threads call at the same time.
    static const std::vector<Typed> table = [] {
        std::vector<Typed> t{
            {K::one, "1", "!"},
            {K::two, "2", "@"},
            {K::three, "3", "#"},
            {K::four, "4", "$"},
            {K::five, "5", "%"},
            {K::six, "6", "^"},
            {K::seven, "7", "&"},
            {K::eight, "8", "*"},
            {K::nine, "9", "("},
            {K::zero, "0", ")"},
            {K::equal, "=", "+"},
            {K::minus, "-", "_"},
            {K::rightBracket, "]", "}"},
            {K::leftBracket, "[", "{"},
            {K::quote, "'", "\""},
            {K::semicolon, ";", ":"},
            {K::backslash, "\\", "|"},
            {K::comma, ",", "<"},
            {K::slash, "/", "?"},
            {K::period, ".", ">"},
            {K::grave, "`", "~"},
            {K::section, "§", "±"},
            {K::space, " ", " "},
            {K::keypadDecimal, ".", "."},
            {K::keypadMultiply, "*", "*"},
            {K::keypadPlus, "+", "+"},
            {K::keypadDivide, "/", "/"},
            {K::keypadMinus, "-", "-"},
            {K::keypadEquals, "=", "="},
            {K::keypadZero, "0", "0"},
            {K::keypadOne, "1", "1"},
            {K::keypadTwo, "2", "2"},
            {K::keypadThree, "3", "3"},
            {K::keypadFour, "4", "4"},
            {K::keypadFive, "5", "5"},
            {K::keypadSix, "6", "6"},
            {K::keypadSeven, "7", "7"},
            {K::keypadEight, "8", "8"},
            {K::keypadNine, "9", "9"},
        };
        // Each lowercase letter is also the key's name, so layoutKeyNamed("a") gives LayoutKey::a.
        // All 26 letters are names in the key table, so the dereference below always finds a key.
        static const char* const lower[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                            "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                            "s", "t", "u", "v", "w", "x", "y", "z"};
        static const char* const upper[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                            "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                            "S", "T", "U", "V", "W", "X", "Y", "Z"};
        // For example, i = 0 appends {LayoutKey::a, "a", "A"} after the digit and symbol rows.
        for (int i = 0; i < 26; ++i) {
            t.push_back({*layoutKeyNamed(lower[i]), lower[i], upper[i]});
        }
        return t;
    }();
    return table;
}

// Keys that only JIS keyboards have, or that share a JIS key's code: the US layout has none.
bool isJISOnly(LayoutKey key) {
    // Three of these share a code with a US key: atSign with leftBracket (33), caret with equal
    // (24) and colon with quote (39). If they were not skipped, a later key in the fixed order
    // would overwrite the US key's entry at that code. For example, atSign would replace
    // leftBracket at 33.
    switch (key) {
    case K::yen:
    case K::underscore:
    case K::keypadComma:
    case K::eisu:
    case K::kana:
    case K::atSign:
    case K::caret:
    case K::colon:
        return true;
    default:
        return false;
    }
}

// The first pass gives every non-JIS key an entry with empty text, which character() reports as no
// character, for example return at code 36. The second pass adds the text. Every typed key already
// has an entry by then, so operator[] only updates.
std::map<uint16_t, Entry> usEntries() {
    std::map<uint16_t, Entry> entries;
    for (LayoutKey key : allLayoutKeys()) {
        if (!isJISOnly(key)) {
            entries[qwertyKeyCode(key)] = Entry{key, "", ""};
        }
    }
    for (const auto& typed : usCharacters()) {
        auto& entry = entries[qwertyKeyCode(typed.key)];
        entry.plain = typed.plain;
        entry.shifted = typed.shifted;
    }
    return entries;
}

// German QWERTZ on an ISO keyboard: Y and Z change places, Shift gives other symbols on the
// digit row, and several symbol keys type letters or symbols that have no named key.
std::map<uint16_t, Entry> germanEntries() {
    // Each change replaces the whole entry at its code. Code 6 (z in US) becomes y, and code 16
    // becomes z. A nullopt key means the code types text but key() finds no named key there. Keys
    // whose code was taken have no code in this layout: keyCode(equal) and keyCode(slash) give
    // none, because 24 is now unnamed and 44 is now minus. Code 10 holds caret in place of
    // section.
    auto entries = usEntries();
    const std::vector<std::pair<uint16_t, Entry>> changes{
        {6, {K::y, "y", "Y"}},          {16, {K::z, "z", "Z"}},
        {18, {K::one, "1", "!"}},       {19, {K::two, "2", "\""}},
        {20, {K::three, "3", "§"}},     {22, {K::six, "6", "&"}},
        {26, {K::seven, "7", "/"}},     {28, {K::eight, "8", "("}},
        {25, {K::nine, "9", ")"}},      {29, {K::zero, "0", "="}},
        {27, {std::nullopt, "ß", "?"}}, {24, {std::nullopt, "´", "`"}},
        {33, {std::nullopt, "ü", "Ü"}}, {30, {std::nullopt, "+", "*"}},
        {39, {std::nullopt, "ä", "Ä"}}, {41, {std::nullopt, "ö", "Ö"}},
        {42, {std::nullopt, "#", "'"}}, {43, {K::comma, ",", ";"}},
        {47, {K::period, ".", ":"}},    {44, {K::minus, "-", "_"}},
        {50, {std::nullopt, "<", ">"}}, {10, {K::caret, "^", "°"}},
    };
    // Every code in the list is distinct, so no change overwrites another.
    for (const auto& [code, entry] : changes) {
        entries[code] = entry;
    }
    return entries;
}

} // namespace

KeyboardLayout::KeyboardLayout(std::string identifier, bool asciiCapable,
                               std::map<uint16_t, Entry> entries)
    : identifier_(std::move(identifier)), asciiCapable_(asciiCapable),
      entries_(std::move(entries)) {}

// Every call returns the same object, marked ASCII-capable.
std::shared_ptr<const KeyboardLayout> KeyboardLayout::usQWERTY() {
    static const auto layout =
        std::make_shared<const KeyboardLayout>("com.apple.keylayout.US", true, usEntries());
    return layout;
}

// Built once like the US layout, and also ASCII-capable.
std::shared_ptr<const KeyboardLayout> KeyboardLayout::germanQWERTZ() {
    static const auto layout =
        std::make_shared<const KeyboardLayout>("com.apple.keylayout.German", true, germanEntries());
    return layout;
}

// Gives none for an unknown code. A known code can still give none, as with the German entries
// that have no named key.
std::optional<LayoutKey> KeyboardLayout::key(uint16_t keyCode) const {
    auto it = entries_.find(keyCode);
    return it == entries_.end() ? std::nullopt : it->second.key;
}

// A linear scan in ascending code order that returns the first match, so if a key appeared at
// several codes the lowest would win.
std::optional<uint16_t> KeyboardLayout::keyCode(LayoutKey key) const {
    for (const auto& [code, entry] : entries_) {
        if (entry.key == key) {
            return code;
        }
    }
    return std::nullopt;
}

// Gives none both for a code the layout lacks and for an entry whose chosen text is empty.
std::optional<std::string> KeyboardLayout::character(uint16_t keyCode, bool shifted) const {
    auto it = entries_.find(keyCode);
    if (it == entries_.end()) {
        return std::nullopt;
    }
    const std::string& text = shifted ? it->second.shifted : it->second.plain;
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace platform::keyboard
