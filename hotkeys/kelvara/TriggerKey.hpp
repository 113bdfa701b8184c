#pragma once

#include "hotkeys/tavrel/ModifierFlags.hpp"
#include "platform/defaults/PlistCoding.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

using ModifierFlags = tavrel::ModifierFlags;

// One of the eight side-specific modifier keys; stored and compared by raw value.
enum class TriggerKey : uint8_t { lshift = 0, lctrl, lalt, lcmd, rcmd, ralt, rctrl, rshift };

// An ordered list of trigger keys (the modifiers a hotkey family needs, or those held now).
using TriggerKeyList = std::vector<TriggerKey>;

// The keyboard-shortcut modifiers of the view framework, as a set of bits.
using EventModifiers = uint32_t;
namespace eventModifier {
inline constexpr EventModifiers shift = 0x1;
inline constexpr EventModifiers control = 0x2;
inline constexpr EventModifiers option = 0x4;
inline constexpr EventModifiers command = 0x8;
} // namespace eventModifier

std::optional<TriggerKey> triggerKeyFromRawValue(int64_t raw);
inline int rawValue(TriggerKey key) {
    return static_cast<int>(key);
}

ModifierFlags deviceFlag(TriggerKey key);
ModifierFlags modifierFlag(TriggerKey key);
EventModifiers eventModifierOf(TriggerKey key);
std::string symbol(TriggerKey key);
std::string directionalSymbol(TriggerKey key);
std::string readableName(TriggerKey key);
std::string shortName(TriggerKey key);
std::string name(TriggerKey key);
// The same modifier on the other side.
TriggerKey mirror(TriggerKey key);

bool sameKeys(const TriggerKeyList& list, const TriggerKeyList& other);
TriggerKeyList withoutShift(const TriggerKeyList& list);
std::vector<ModifierFlags> modifierFlagsOfList(const TriggerKeyList& list);
std::vector<ModifierFlags> deviceFlagsOfList(const TriggerKeyList& list);
std::vector<EventModifiers> eventModifiersOfList(const TriggerKeyList& list);
std::vector<std::string> symbolsOfList(const TriggerKeyList& list);
std::vector<std::string> directionalSymbolsOfList(const TriggerKeyList& list);
std::vector<std::string> readableNamesOfList(const TriggerKeyList& list);
std::vector<std::string> namesOfList(const TriggerKeyList& list);
ModifierFlags combinedModifierFlags(const TriggerKeyList& list);
ModifierFlags combinedDeviceFlags(const TriggerKeyList& list);
EventModifiers combinedEventModifiers(const TriggerKeyList& list);
std::string symbolsText(const TriggerKeyList& list);
std::string directionalSymbolsText(const TriggerKeyList& list);
std::string readableNamesText(const TriggerKeyList& list);
std::string namesText(const TriggerKeyList& list);

// Adds or removes the key (on absent: toggles it). A list never holds a key and its mirror,
// and a list of Shift keys alone becomes empty.
TriggerKeyList toggling(const TriggerKeyList& list, TriggerKey key, std::optional<bool> on = {});

// The held side-specific modifiers of the device bits, in raw-value order.
TriggerKeyList listFromDeviceFlags(ModifierFlags flags);

} // namespace kelvara

// Stored in the user defaults as its raw integer, and a list of keys as a list of them (an
// interface other versions read): a stored value that is no raw value 0 to 7 reads as absent.
template <>
struct platform::defaults::PlistCoding<kelvara::TriggerKey> {
    static PlistValue encode(kelvara::TriggerKey key) {
        return PlistValue(static_cast<int64_t>(kelvara::rawValue(key)));
    }
    static std::optional<kelvara::TriggerKey> decode(const PlistValue& value) {
        const auto* raw = value.getIf<int64_t>();
        return raw ? kelvara::triggerKeyFromRawValue(*raw) : std::nullopt;
    }
};
