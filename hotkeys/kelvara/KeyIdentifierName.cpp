#include "hotkeys/kelvara/KeyIdentifierName.hpp"

#include "platform/keyboard/KeyboardLayoutService.hpp"

#include <cctype>
#include <map>
#include <string_view>

namespace kelvara {

namespace {

namespace kb = platform::keyboard;

// Upper case for ASCII letters; other characters stay as they are.
std::string upper(std::string_view text) {
    std::string result(text);
    for (auto& c : result) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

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
    return it != fixedNames().end() ? std::string(it->second) : upper(n);
}

std::string layoutIdentifierName(kb::LayoutKey key) {
    if (key == kb::LayoutKey::return_ || key == kb::LayoutKey::space) {
        return identifierName(key);
    }
    auto text = kb::KeyboardLayoutService::shared().character(kb::qwertyKeyCode(key), 0);
    return upper(text ? *text : kb::name(key));
}

} // namespace kelvara
