/*
 * Works on text in user-perceived characters, as split by characters(): clamped character lookup,
 * substrings, offsets and byte-to-character conversion. It also makes file-name-safe text and
 * provides the ASCII digit and lowercase-letter list, together with a set built from that list.
 * Both shared collections are built once and never freed.
 */
#include "foundation/StringHelpers.hpp"

#include "foundation/CharacterSet.hpp"
#include "foundation/UnicodeText.hpp"
#include "platform/runtime/Precondition.hpp"

#include <algorithm>

namespace kelvara {

namespace {

bool forbiddenInFilename(char c) {
    constexpr std::string_view forbidden = "/:{}<>*|$#&^;'\"`";
    const auto byte = static_cast<unsigned char>(c);
    // Tab and line feed are below 0x20 and so are replaced. Bytes of 0x80 and above are left
    // alone, so multi-byte UTF-8 characters survive.
    return forbidden.find(c) != std::string_view::npos || (byte < 0x20 && byte != '\r');
}

std::string join(const std::vector<std::string>& characters, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) {
        text += characters[i];
    }
    return text;
}

std::vector<std::string> asciiMembers(const CharacterSet& set) {
    std::vector<std::string> members;
    for (const auto& c : set.characters()) {
        // Only single-byte members below 0x80 are kept, which drops any non-ASCII digit or letter
        // in the set.
        if (c.size() == 1 && static_cast<unsigned char>(c[0]) < 0x80) {
            members.push_back(c);
        }
    }
    return members;
}

} // namespace

std::string safeFilename(std::string_view text) {
    std::string name(text);
    std::replace_if(name.begin(), name.end(), forbiddenInFilename, '_');
    // A name made only of dots becomes underscores of the same length, for example ".." becomes
    // "__". An empty text stays empty.
    if (!name.empty() && name.find_first_not_of('.') == std::string::npos) {
        std::fill(name.begin(), name.end(), '_');
    }
    return name;
}

std::string character(std::string_view text, std::int64_t at) {
    const auto all = characters(text);
    if (all.empty()) {
        return "";
    }
    const auto n = static_cast<std::int64_t>(all.size());
    // For "abc", at 5 clamps to 2 and gives "c", at -1 gives 3-1=2, "c", and at -10 gives
    // max(-7,0)=0, "a".
    const auto position = at >= 0 ? std::min(at, n - 1) : std::max<std::int64_t>(n + at, 0);
    return all[static_cast<size_t>(position)];
}

std::string substring(std::string_view text, std::int64_t lower, std::int64_t upper) {
    platform::precondition(0 <= lower && lower <= upper,
                           "a range of offsets needs 0 <= lower <= upper");
    const auto all = characters(text);
    const auto end =
        static_cast<size_t>(std::min<std::int64_t>(upper, static_cast<std::int64_t>(all.size())));
    const auto length = static_cast<size_t>(upper - lower);
    // The window ends at the clamped end and keeps its length. For "abcde" with lower 3 and upper
    // 7, end is 5 and length is 4, so the result is "bcde". With lower 1 and upper 3 it is "bc".
    return join(all, end > length ? end - length : 0, end);
}

std::optional<std::int64_t> offset(std::string_view text, std::string_view character) {
    const auto all = characters(text);
    // A match needs the whole character, byte for byte, so "e" does not find "é".
    const auto found = std::find(all.begin(), all.end(), character);
    if (found == all.end()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(found - all.begin());
}

std::int64_t offsetOfIndex(std::string_view text, size_t index) {
    // A byte index past the end is clamped to the end of the text.
    return characterCount(text.substr(0, std::min(index, text.size())));
}

const std::vector<std::string>& asciiLowercaseAlphanumerics() {
    // Digits come first and letters are appended after them, so their order follows what each
    // character set yields.
    static const auto* const shared = [] {
        auto list = new std::vector<std::string>(asciiMembers(CharacterSet::decimalDigits()));
        const auto letters = asciiMembers(CharacterSet::lowercaseLetters());
        list->insert(list->end(), letters.begin(), letters.end());
        return list;
    }();
    return *shared;
}

const std::unordered_set<std::string>& asciiLowercaseAlphanumericsSet() {
    static const auto* const shared = new std::unordered_set<std::string>(
        asciiLowercaseAlphanumerics().begin(), asciiLowercaseAlphanumerics().end());
    return *shared;
}

} // namespace kelvara
