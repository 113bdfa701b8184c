#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unicode/uversion.h>
#include <vector>

U_NAMESPACE_BEGIN
class UnicodeSet;
U_NAMESPACE_END

namespace kelvara {

// A set of Unicode code points, as the character classes of the Unicode database define them.
class CharacterSet {
public:
    static CharacterSet decimalDigits();    // general category Nd
    static CharacterSet lowercaseLetters(); // general category Ll

    bool contains(char32_t codePoint) const;
    // Every member, ascending.
    std::vector<std::uint32_t> codePoints() const;
    // Every member that is a Unicode scalar value, as its one-character text, ascending.
    std::vector<std::string> characters() const;

private:
    explicit CharacterSet(std::shared_ptr<const icu::UnicodeSet> set);
    std::shared_ptr<const icu::UnicodeSet> set_;
};

} // namespace kelvara
