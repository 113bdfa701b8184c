/*
 * Builds immutable ICU code-point sets from general-category patterns and wraps them in
 * CharacterSet values that share the set through a shared pointer. Membership tests and both
 * enumerations read that one frozen set, and characters() is built on top of codePoints().
 */
#include "foundation/CharacterSet.hpp"

#include "foundation/UnicodeText.hpp"
#include "platform/runtime/Precondition.hpp"

#include <unicode/uniset.h>

namespace kelvara {

namespace {

// Parses the pattern into a new set on every call, so each factory call pays the parsing cost
// again.
std::shared_ptr<const icu::UnicodeSet> category(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto set = std::make_shared<icu::UnicodeSet>(icu::UnicodeString(pattern, -1, US_INV), status);
    platform::precondition(U_SUCCESS(status), "the Unicode character data is missing");
    // Freezing makes the ICU set read-only, which allows concurrent reads and speeds up contains.
    set->freeze();
    return set;
}

} // namespace

CharacterSet::CharacterSet(std::shared_ptr<const icu::UnicodeSet> set) : set_(std::move(set)) {}

CharacterSet CharacterSet::decimalDigits() {
    return CharacterSet(category("[:Nd:]"));
}
CharacterSet CharacterSet::lowercaseLetters() {
    return CharacterSet(category("[:Ll:]"));
}

bool CharacterSet::contains(char32_t codePoint) const {
    return set_->contains(static_cast<UChar32>(codePoint));
}

std::vector<std::uint32_t> CharacterSet::codePoints() const {
    std::vector<std::uint32_t> points;
    for (std::int32_t range = 0; range < set_->getRangeCount(); ++range) {
        // Range ends are inclusive, so a one-member range has equal start and end.
        for (auto c = set_->getRangeStart(range); c <= set_->getRangeEnd(range); ++c) {
            points.push_back(static_cast<std::uint32_t>(c));
        }
    }
    return points;
}

std::vector<std::string> CharacterSet::characters() const {
    std::vector<std::string> texts;
    for (const auto point : codePoints()) {
        // Members that fail isUnicodeScalar are skipped, so this list can be shorter than
        // codePoints().
        if (isUnicodeScalar(point)) {
            texts.emplace_back();
            appendUtf8(texts.back(), static_cast<char32_t>(point));
        }
    }
    return texts;
}

} // namespace kelvara
