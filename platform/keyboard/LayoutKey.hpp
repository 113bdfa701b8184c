#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::keyboard {

// The physical keys the keyboard-layout service knows, in their fixed order. Each has a
// name and the virtual key code it has on a US ANSI keyboard (JIS keys at their JIS codes).
enum class LayoutKey : uint8_t {
    a,
    s,
    d,
    f,
    h,
    g,
    z,
    x,
    c,
    v,
    b,
    q,
    w,
    e,
    r,
    y,
    t,
    one,
    two,
    three,
    four,
    six,
    five,
    equal,
    nine,
    seven,
    minus,
    eight,
    zero,
    rightBracket,
    o,
    u,
    leftBracket,
    i,
    p,
    l,
    j,
    quote,
    k,
    semicolon,
    backslash,
    comma,
    slash,
    n,
    m,
    period,
    grave,
    keypadDecimal,
    keypadMultiply,
    keypadPlus,
    keypadClear,
    keypadDivide,
    keypadEnter,
    keypadMinus,
    keypadEquals,
    keypadZero,
    keypadOne,
    keypadTwo,
    keypadThree,
    keypadFour,
    keypadFive,
    keypadSix,
    keypadSeven,
    keypadEight,
    keypadNine,
    return_,
    tab,
    space,
    delete_,
    escape,
    f17,
    f18,
    f19,
    f20,
    f5,
    f6,
    f7,
    f3,
    f8,
    f9,
    f11,
    f13,
    f16,
    f14,
    f10,
    f12,
    f15,
    help,
    home,
    pageUp,
    forwardDelete,
    f4,
    end,
    f2,
    pageDown,
    f1,
    leftArrow,
    rightArrow,
    downArrow,
    upArrow,
    yen,
    underscore,
    keypadComma,
    eisu,
    kana,
    atSign,
    caret,
    colon,
    section
};

inline constexpr size_t layoutKeyCount = 109;

// The key's name, as stored in coded forms ("a", "return", "leftArrow").
std::string_view name(LayoutKey key);
// The key's virtual key code on a US ANSI keyboard.
uint16_t qwertyKeyCode(LayoutKey key);
// All keys in their fixed order.
const std::array<LayoutKey, layoutKeyCount>& allLayoutKeys();

// The function row, F1 to F20 in order.
inline constexpr size_t functionRowKeyCount = 20;
const std::array<LayoutKey, functionRowKeyCount>& functionRowKeys();
// F1 to F20, and no other key (the arrows are not function keys).
bool isFunctionRowKey(LayoutKey key);

// The key of exactly this name, or none.
std::optional<LayoutKey> layoutKeyNamed(std::string_view name);
// The first key (in the fixed order) whose US ANSI code is this one, or none.
std::optional<LayoutKey> layoutKeyForQWERTYCode(int64_t code);

} // namespace platform::keyboard
