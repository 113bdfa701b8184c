/*
 * Describes the eight side-specific modifier keys through one table indexed by raw value: its
 * device bit, shared modifier flag, view-framework modifier, symbol and names. Per-key lookups
 * read a row, list helpers map them over a list and OR or join the results, toggling keeps a list
 * free of mirrored pairs and of Shift-only contents, and listFromDeviceFlags turns held device
 * bits back into a list.
 */
#include "hotkeys/kelvara/TriggerKey.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace kelvara {

namespace {

namespace m = platform::input::modifier;

// device tells the two sides apart; modifier and eventModifier are the same for both sides of one
// key.
struct Row {
    ModifierFlags device;
    ModifierFlags modifier;
    EventModifiers eventModifier;
    const char* symbol;
    const char* readableName;
    const char* shortName;
    const char* name;
};

// Combining arrows above, left and right.
constexpr const char* leftArrowAbove = "\u20D6";
constexpr const char* rightArrowAbove = "\u20D7";

// Row order must equal the enum's raw values, left keys 0 to 3 and right keys 4 to 7 in reverse,
// so that mirror's 7 minus raw lands on the same key on the other side.
constexpr std::array<Row, 8> rows{{
    {m::leftShiftDevice, m::shift, eventModifier::shift, "⇧", "Left Shift", "Shift", "lshift"},
    {m::leftControlDevice, m::control, eventModifier::control, "^", "Left Control", "Control",
     "lctrl"},
    {m::leftOptionDevice, m::option, eventModifier::option, "⌥", "Left Option", "Option", "lalt"},
    {m::leftCommandDevice, m::command, eventModifier::command, "⌘", "Left Command", "Command",
     "lcmd"},
    {m::rightCommandDevice, m::command, eventModifier::command, "⌘", "Right Command", "Command",
     "rcmd"},
    {m::rightOptionDevice, m::option, eventModifier::option, "⌥", "Right Option", "Option", "ralt"},
    {m::rightControlDevice, m::control, eventModifier::control, "^", "Right Control", "Control",
     "rctrl"},
    {m::rightShiftDevice, m::shift, eventModifier::shift, "⇧", "Right Shift", "Shift", "rshift"},
}};

const Row& row(TriggerKey key) {
    // Indexes without a check, so the key must hold a raw value from 0 to 7.
    return rows[static_cast<size_t>(key)];
}

bool isLeft(TriggerKey key) {
    // Raw values 0 to 3 are the left side.
    return rawValue(key) <= rawValue(TriggerKey::lcmd);
}

template <class T, class F>
std::vector<T> each(const TriggerKeyList& list, F f) {
    std::vector<T> result;
    result.reserve(list.size());
    for (auto key : list) {
        result.push_back(f(key));
    }
    return result;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    // Separators go only between parts: {"a", "b"} with "+" gives "a+b", and an empty list gives
    // an empty string.
    for (size_t i = 0; i < parts.size(); ++i) {
        text += (i ? separator : "") + parts[i];
    }
    return text;
}

bool contains(const TriggerKeyList& list, TriggerKey key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

TriggerKeyList removing(TriggerKeyList list, TriggerKey key) {
    std::erase(list, key);
    // Every copy of the key is erased; if what remains is only Shift keys or nothing, the list
    // becomes empty. Example: {lshift, rcmd} without rcmd leaves {lshift}, which returns {}.
    return withoutShift(list).empty() ? TriggerKeyList{} : list;
}

} // namespace

std::optional<TriggerKey> triggerKeyFromRawValue(int64_t raw) {
    // Accepts exactly the raw values the table covers.
    if (raw < 0 || raw > 7) {
        return std::nullopt;
    }
    return static_cast<TriggerKey>(raw);
}

ModifierFlags deviceFlag(TriggerKey key) {
    return row(key).device;
}
ModifierFlags modifierFlag(TriggerKey key) {
    return row(key).modifier;
}
EventModifiers eventModifierOf(TriggerKey key) {
    return row(key).eventModifier;
}
std::string symbol(TriggerKey key) {
    return row(key).symbol;
}
std::string directionalSymbol(TriggerKey key) {
    // The combining arrow follows the symbol so it draws above it.
    return symbol(key) + (isLeft(key) ? leftArrowAbove : rightArrowAbove);
}
std::string readableName(TriggerKey key) {
    return row(key).readableName;
}
std::string shortName(TriggerKey key) {
    return row(key).shortName;
}
std::string name(TriggerKey key) {
    return row(key).name;
}
TriggerKey mirror(TriggerKey key) {
    // Example: lalt, raw 2, mirrors to raw 5, ralt.
    return static_cast<TriggerKey>(7 - rawValue(key));
}

bool sameKeys(const TriggerKeyList& list, const TriggerKeyList& other) {
    // Order and duplicates are ignored.
    return std::set(list.begin(), list.end()) == std::set(other.begin(), other.end());
}

TriggerKeyList withoutShift(const TriggerKeyList& list) {
    TriggerKeyList result;
    std::copy_if(list.begin(), list.end(), std::back_inserter(result),
                 [](TriggerKey k) { return k != TriggerKey::lshift && k != TriggerKey::rshift; });
    return result;
}

std::vector<ModifierFlags> modifierFlagsOfList(const TriggerKeyList& list) {
    return each<ModifierFlags>(list, modifierFlag);
}
std::vector<ModifierFlags> deviceFlagsOfList(const TriggerKeyList& list) {
    return each<ModifierFlags>(list, deviceFlag);
}
std::vector<EventModifiers> eventModifiersOfList(const TriggerKeyList& list) {
    return each<EventModifiers>(list, eventModifierOf);
}
std::vector<std::string> symbolsOfList(const TriggerKeyList& list) {
    return each<std::string>(list, symbol);
}
std::vector<std::string> directionalSymbolsOfList(const TriggerKeyList& list) {
    return each<std::string>(list, directionalSymbol);
}
std::vector<std::string> readableNamesOfList(const TriggerKeyList& list) {
    return each<std::string>(list, readableName);
}
std::vector<std::string> namesOfList(const TriggerKeyList& list) {
    // The cast picks the TriggerKey overload of name so the function type can be deduced.
    return each<std::string>(list, static_cast<std::string (*)(TriggerKey)>(name));
}

ModifierFlags combinedModifierFlags(const TriggerKeyList& list) {
    // Both sides share one flag, so {lcmd, rcmd} gives just command.
    ModifierFlags f = 0;
    for (auto key : list) {
        f |= modifierFlag(key);
    }
    return f;
}
ModifierFlags combinedDeviceFlags(const TriggerKeyList& list) {
    // Unlike combinedModifierFlags, device bits keep left and right apart.
    ModifierFlags f = 0;
    for (auto key : list) {
        f |= deviceFlag(key);
    }
    return f;
}
EventModifiers combinedEventModifiers(const TriggerKeyList& list) {
    EventModifiers f = 0;
    for (auto key : list) {
        f |= eventModifierOf(key);
    }
    return f;
}

std::string symbolsText(const TriggerKeyList& list) {
    return joined(symbolsOfList(list), "");
}
std::string directionalSymbolsText(const TriggerKeyList& list) {
    return joined(directionalSymbolsOfList(list), "");
}
std::string readableNamesText(const TriggerKeyList& list) {
    return joined(readableNamesOfList(list), " + ");
}
std::string namesText(const TriggerKeyList& list) {
    return joined(namesOfList(list), "+");
}

TriggerKeyList toggling(const TriggerKeyList& list, TriggerKey key, std::optional<bool> on) {
    // Without a value for on, the key is added when absent and removed when present.
    const bool add = on.value_or(!contains(list, key));
    if (!add) {
        return removing(list, key);
    }
    TriggerKeyList result = list;
    if (!contains(result, key)) {
        result.push_back(key);
    }
    // Adding drops the mirrored key, then applies the Shift-only rule. Example: {lalt} plus ralt
    // becomes {ralt}; {} plus lshift becomes {lshift}, then {}.
    return removing(result, mirror(key));
}

// The held keys in raw-value order, which is the order of the table.
TriggerKeyList listFromDeviceFlags(ModifierFlags flags) {
    TriggerKeyList list;
    for (size_t raw = 0; raw < rows.size(); ++raw) {
        if (flags & rows[raw].device) {
            list.push_back(static_cast<TriggerKey>(raw));
        }
    }
    return list;
}

} // namespace kelvara
