#pragma once

#include "platform/keyboard/LayoutKey.hpp"

#include <cstdint>
#include <set>
#include <vector>

namespace kelvara {

using LayoutKey = platform::keyboard::LayoutKey;
using KeyList = std::vector<LayoutKey>;
using KeyCodeSet = std::set<uint16_t>;
using IntKeyCodeSet = std::set<int>;

// The fixed groups of keys that may carry a hotkey.
const KeyList& numberKeys();
const KeyList& functionKeys();
const KeyList& alphanumericKeys();
const KeyList& symbolKeys();
const KeyList& letterKeys();
const KeyList& allowedHotkeyKeys();

// The keys of the first list that are not in the second, order kept.
KeyList subtractingKeys(const KeyList& list, const KeyList& other);

// The virtual key code of the key in the current layout, or its US ANSI code.
uint16_t keyCodeInCurrentLayout(LayoutKey key);

// The codes that type each group's keys, made at first use from the layout current then and
// replaced by recomputeKeyCodeSets. Main thread only.
struct KeyCodeSets {
    KeyCodeSet numberKeyCodes;
    KeyCodeSet functionKeyCodes;
    KeyCodeSet alphanumericKeyCodes;
    KeyCodeSet symbolKeyCodes;
    KeyCodeSet letterKeyCodes;
    KeyCodeSet allowedHotkeyKeyCodes;
    IntKeyCodeSet numberKeyCodesAsInt;
    IntKeyCodeSet functionKeyCodesAsInt;
    IntKeyCodeSet alphanumericKeyCodesAsInt;
    IntKeyCodeSet symbolKeyCodesAsInt;
    IntKeyCodeSet letterKeyCodesAsInt;
    IntKeyCodeSet allowedHotkeyKeyCodesAsInt;
};

const KeyCodeSets& keyCodeSets();
void setKeyCodeSets(KeyCodeSets sets);
// Makes every set again for the layout selected now.
void recomputeKeyCodeSets();

} // namespace kelvara
