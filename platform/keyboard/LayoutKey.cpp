/*
 * Holds one table, indexed by LayoutKey value, that gives each key its coded name and US ANSI
 * code. name and qwertyKeyCode index the table directly, while the by-name and by-code lookups
 * scan it in order. The table's order must match the enum's: entry i describes the enumerator with
 * value i. The function-row list is a separate fixed array in F1 to F20 order.
 */
#include "platform/keyboard/LayoutKey.hpp"

#include <algorithm>

namespace platform::keyboard {

namespace {

struct KeyInfo {
    std::string_view name;
    uint16_t code;
};

// Position must follow the enum. Index 0 is {"a", 0}, and index 65 is {"return", 36} for return_.
// Two names drop the enumerator's underscore ("return", "delete"). atSign, caret and colon repeat
// codes 33, 24 and 39 from earlier keys.
constexpr std::array<KeyInfo, layoutKeyCount> keyTable{{
    {"a", 0},
    {"s", 1},
    {"d", 2},
    {"f", 3},
    {"h", 4},
    {"g", 5},
    {"z", 6},
    {"x", 7},
    {"c", 8},
    {"v", 9},
    {"b", 11},
    {"q", 12},
    {"w", 13},
    {"e", 14},
    {"r", 15},
    {"y", 16},
    {"t", 17},
    {"one", 18},
    {"two", 19},
    {"three", 20},
    {"four", 21},
    {"six", 22},
    {"five", 23},
    {"equal", 24},
    {"nine", 25},
    {"seven", 26},
    {"minus", 27},
    {"eight", 28},
    {"zero", 29},
    {"rightBracket", 30},
    {"o", 31},
    {"u", 32},
    {"leftBracket", 33},
    {"i", 34},
    {"p", 35},
    {"l", 37},
    {"j", 38},
    {"quote", 39},
    {"k", 40},
    {"semicolon", 41},
    {"backslash", 42},
    {"comma", 43},
    {"slash", 44},
    {"n", 45},
    {"m", 46},
    {"period", 47},
    {"grave", 50},
    {"keypadDecimal", 65},
    {"keypadMultiply", 67},
    {"keypadPlus", 69},
    {"keypadClear", 71},
    {"keypadDivide", 75},
    {"keypadEnter", 76},
    {"keypadMinus", 78},
    {"keypadEquals", 81},
    {"keypadZero", 82},
    {"keypadOne", 83},
    {"keypadTwo", 84},
    {"keypadThree", 85},
    {"keypadFour", 86},
    {"keypadFive", 87},
    {"keypadSix", 88},
    {"keypadSeven", 89},
    {"keypadEight", 91},
    {"keypadNine", 92},
    {"return", 36},
    {"tab", 48},
    {"space", 49},
    {"delete", 51},
    {"escape", 53},
    {"f17", 64},
    {"f18", 79},
    {"f19", 80},
    {"f20", 90},
    {"f5", 96},
    {"f6", 97},
    {"f7", 98},
    {"f3", 99},
    {"f8", 100},
    {"f9", 101},
    {"f11", 103},
    {"f13", 105},
    {"f16", 106},
    {"f14", 107},
    {"f10", 109},
    {"f12", 111},
    {"f15", 113},
    {"help", 114},
    {"home", 115},
    {"pageUp", 116},
    {"forwardDelete", 117},
    {"f4", 118},
    {"end", 119},
    {"f2", 120},
    {"pageDown", 121},
    {"f1", 122},
    {"leftArrow", 123},
    {"rightArrow", 124},
    {"downArrow", 125},
    {"upArrow", 126},
    {"yen", 93},
    {"underscore", 94},
    {"keypadComma", 95},
    {"eisu", 102},
    {"kana", 104},
    {"atSign", 33},
    {"caret", 24},
    {"colon", 39},
    {"section", 10},
}};

// No bounds check: key must be one of the enumerators.
const KeyInfo& info(LayoutKey key) {
    return keyTable[static_cast<size_t>(key)];
}

} // namespace

std::string_view name(LayoutKey key) {
    return info(key).name;
}

uint16_t qwertyKeyCode(LayoutKey key) {
    return info(key).code;
}

// Built once, and holds the values 0 to 108 in enum order.
const std::array<LayoutKey, layoutKeyCount>& allLayoutKeys() {
    static const auto keys = [] {
        std::array<LayoutKey, layoutKeyCount> result{};
        for (size_t i = 0; i < layoutKeyCount; ++i) {
            result[i] = static_cast<LayoutKey>(i);
        }
        return result;
    }();
    return keys;
}

// Listed in numeric order, which differs from their scattered order in the enum and table.
const std::array<LayoutKey, functionRowKeyCount>& functionRowKeys() {
    using K = LayoutKey;
    static constexpr std::array<LayoutKey, functionRowKeyCount> keys{
        K::f1,  K::f2,  K::f3,  K::f4,  K::f5,  K::f6,  K::f7,  K::f8,  K::f9,  K::f10,
        K::f11, K::f12, K::f13, K::f14, K::f15, K::f16, K::f17, K::f18, K::f19, K::f20};
    return keys;
}

// A linear search over the 20 entries; the arrows and other keys are not in the row, so they give
// false.
bool isFunctionRowKey(LayoutKey key) {
    const auto& row = functionRowKeys();
    return std::find(row.begin(), row.end(), key) != row.end();
}

// Exact, case-sensitive match on the coded name: "return" finds return_, while "return_" finds
// none.
std::optional<LayoutKey> layoutKeyNamed(std::string_view name) {
    for (size_t i = 0; i < layoutKeyCount; ++i) {
        if (keyTable[i].name == name) {
            return static_cast<LayoutKey>(i);
        }
    }
    return std::nullopt;
}

// The first match in table order wins. Code 33 gives leftBracket, not atSign, and code 24 gives
// equal, not caret. A negative or out-of-range code never equals a uint16_t entry, so it gives
// none.
std::optional<LayoutKey> layoutKeyForQWERTYCode(int64_t code) {
    for (size_t i = 0; i < layoutKeyCount; ++i) {
        if (keyTable[i].code == code) {
            return static_cast<LayoutKey>(i);
        }
    }
    return std::nullopt;
}

} // namespace platform::keyboard
