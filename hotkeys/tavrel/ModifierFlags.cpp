/*
 * Helpers for modifier masks: they filter flags to the supported set, test and list the Command,
 * Option, Control and Shift modifiers, and convert between event flags and hot-key registration
 * bits. Each conversion walks a fixed table. Event-to-hot-key keeps only the side bits for the
 * right-hand keys. Hot-key-to-event gives back a side bit for every modifier: the right one when
 * its right bit is set, otherwise the left one.
 */
#include "hotkeys/tavrel/ModifierFlags.hpp"

#include <algorithm>

namespace tavrel {

namespace m = platform::input::modifier;

ModifierFlags filterModifierFlags(ModifierFlags f) {
    return f & flags::supportedModifiers;
}

bool hasSupportedModifier(ModifierFlags f) {
    return filterModifierFlags(f) != 0;
}

bool hasExactlyOneModifier(ModifierFlags f) {
    // Function and device bits are ignored. For example, Command with Function counts 1 and gives
    // true, while Command with Shift counts 2 and gives false.
    return countOfTrue({(f & m::command) != 0, (f & m::option) != 0, (f & m::control) != 0,
                        (f & m::shift) != 0}) == 1;
}

ModifierFlags shiftOnly(ModifierFlags f) {
    return f & m::shift;
}

ModifierFlags deviceIndependentOnly(ModifierFlags f) {
    return f & m::deviceIndependentMask;
}

// The symbols always come out in the order Control, Option, Shift, Command, whatever the bit
// values are. No modifiers gives an empty vector.
std::vector<std::string> modifierSymbolList(ModifierFlags f) {
    std::vector<std::string> symbols;
    if (f & m::control) {
        symbols.emplace_back("⌃");
    }
    if (f & m::option) {
        symbols.emplace_back("⌥");
    }
    if (f & m::shift) {
        symbols.emplace_back("⇧");
    }
    if (f & m::command) {
        symbols.emplace_back("⌘");
    }
    return symbols;
}

HotKeyModifiers cocoaToCarbonModifiers(bool keepFunction, ModifierFlags f) {
    struct Conversion {
        ModifierFlags flag;
        HotKeyModifiers bit;
    };
    // Each table entry is tested on its own, so one flag can add several bits. Left-side device
    // bits have no entry and are dropped.
    static constexpr Conversion conversions[] = {
        {m::command, hotKeyBits::command},
        {m::option, hotKeyBits::option},
        {m::control, hotKeyBits::control},
        {m::shift, hotKeyBits::shift},
        {flags::rightShift, hotKeyBits::rightShift},
        {flags::rightOption, hotKeyBits::rightOption},
        {flags::rightControl, hotKeyBits::rightControl},
        {flags::rightCommand, hotKeyBits::rightCommand},
    };
    HotKeyModifiers bits = 0;
    for (const auto& c : conversions) {
        if (f & c.flag) {
            bits |= c.bit;
        }
    }
    // The function bit goes through only when keepFunction is set. Otherwise it is dropped with no
    // trace.
    if (keepFunction && (f & m::function)) {
        bits |= hotKeyBits::function;
    }
    return bits;
}

ModifierFlags carbonToCocoaModifiers(HotKeyModifiers bits) {
    struct Conversion {
        HotKeyModifiers bit;
        HotKeyModifiers rightBit;
        ModifierFlags flag;
        ModifierFlags rightDevice;
        ModifierFlags leftDevice;
    };
    static constexpr Conversion conversions[] = {
        {hotKeyBits::command, hotKeyBits::rightCommand, m::command, flags::rightCommand,
         flags::leftCommand},
        {hotKeyBits::option, hotKeyBits::rightOption, m::option, flags::rightOption,
         flags::leftOption},
        {hotKeyBits::control, hotKeyBits::rightControl, m::control, flags::rightControl,
         flags::leftControl},
        {hotKeyBits::shift, hotKeyBits::rightShift, m::shift, flags::rightShift, flags::leftShift},
    };
    ModifierFlags f = 0;
    for (const auto& c : conversions) {
        if (bits & c.bit) {
            // For example, Command alone gives command|leftCommand, and Command with rightCommand
            // gives command|rightCommand. A right bit without its base bit adds nothing.
            f |= c.flag | ((bits & c.rightBit) ? c.rightDevice : c.leftDevice);
        }
    }
    return f;
}

size_t countOfTrue(std::initializer_list<bool> values) {
    return static_cast<size_t>(std::count(values.begin(), values.end(), true));
}

} // namespace tavrel
