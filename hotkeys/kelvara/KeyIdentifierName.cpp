/*
 * Gives keys their text in hotkey identifiers: either a fixed spelling that ignores the layout, or
 * the character that the current layout types at the key's US ANSI position.
 */
#include "hotkeys/kelvara/KeyIdentifierName.hpp"

#include "foundation/UnicodeText.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"

#include <map>
#include <string_view>

namespace kelvara {

namespace {

namespace kb = platform::keyboard;

const std::map<std::string_view, std::string_view>& fixedNames() {
    static const std::map<std::string_view, std::string_view> names{
        {"one", "1"},    {"two", "2"},          {"three", "3"},       {"four", "4"},
        {"five", "5"},   {"six", "6"},          {"seven", "7"},       {"eight", "8"},
        {"nine", "9"},   {"zero", "0"},         {"equal", "="},       {"caret", "="},
        {"minus", "-"},  {"rightBracket", "]"}, {"leftBracket", "["}, {"atSign", "["},
        {"quote", "'"},  {"colon", "'"},        {"semicolon", ";"},   {"backslash", "\\"},
        {"comma", ","},  {"slash", "/"},        {"period", "."},      {"grave", "`"},
        {"return", "⏎"}, {"space", "⎵"},        {"section", "§"},
    };
    return names;
}

} // namespace

std::string identifierName(kb::LayoutKey key) {
    const auto n = kb::name(key);
    auto it = fixedNames().find(n);
    // Keys missing from the table fall back to their name in upper case.
    return it != fixedNames().end() ? std::string(it->second) : uppercased(n);
}

std::string layoutIdentifierName(kb::LayoutKey key) {
    // Return and space keep their fixed symbols, not what the layout reports for them.
    if (key == kb::LayoutKey::return_ || key == kb::LayoutKey::space) {
        return identifierName(key);
    }
    // Asks for the character at the key's US ANSI code with no modifiers; when the layout gives
    // none, the key's name is used instead.
    auto text = kb::KeyboardLayoutService::shared().character(kb::qwertyKeyCode(key), 0);
    return uppercased(text ? *text : kb::name(key));
}

} // namespace kelvara
