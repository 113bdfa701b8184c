#pragma once

#include "foundation/Describe.hpp"
#include "foundation/NumberFormatting.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvara {

// Small text transformations and searches. Offsets and counts are in user-perceived
// characters; searches match canonically equivalent texts.

// White space and line breaks (Unicode's White_Space) removed from both ends.
std::string trimmed(std::string_view text);

std::string replacingFirstOccurrence(std::string_view text, std::string_view target,
                                     std::string_view replacement);

// A space before every capital A to Z, trimmed, then each word capitalised:
// "brightnessKeysEnabled" gives "Brightness Keys Enabled".
std::string titleCasedWords(std::string_view text);

// How a search compares characters, as bits with the platform's raw values. Without
// `literal`, canonically equivalent characters match ("é" composed or decomposed).
enum CompareOption : std::uint32_t {
    caseInsensitive = 1,
    literal = 2,
    backwards = 4, // find the last match in the range instead of the first
    anchored = 8,  // match only at the start of the range (its end, with backwards)
    diacriticInsensitive = 128,
    widthInsensitive = 256, // full-width and half-width forms match their plain forms
};
using CompareOptions = std::uint32_t;

// The number of matches of `target`, from character offset range.first to range.second (the
// whole text by default); after each match the search goes on from the character after the
// match's start when overlapping, else from the match's end: "aaaa" holds "aa" twice, or
// three times overlapping. An absent or empty target occurs 0 times. The locale (an
// identifier such as "tr_TR") decides how case-insensitive matching folds letters.
std::int64_t occurrences(std::string_view text, const std::optional<std::string>& target,
                         bool overlapping = false, CompareOptions options = 0,
                         std::optional<std::pair<std::int64_t, std::int64_t>> range = {},
                         const std::optional<std::string>& locale = {});

// The offset where the first occurrence of `target` begins, searching from character
// offset `from`; nothing when it does not occur.
std::optional<std::int64_t> offsetOfText(std::string_view text, std::string_view target,
                                         std::int64_t from = 0);

namespace detail {
std::string substituteObjects(std::string_view format, const std::vector<std::string>& arguments);
} // namespace detail

// Each argument is turned into its text and stands for one "%@" of the format, in order, or
// for "%n$@" by position; "%%" is a percent sign. Other sequences stay as written.
template <class... Arguments>
std::string formatted(std::string_view format, const Arguments&... arguments) {
    return detail::substituteObjects(format, {describe(arguments)...});
}

} // namespace kelvara
