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

// The number of matches of `target`, from character offset range.first to range.second (the
// whole text by default); overlapping matches may share characters: "aaaa" holds "aa" twice,
// or three times overlapping. An absent or empty target occurs 0 times.
std::int64_t occurrences(std::string_view text, const std::optional<std::string>& target,
                         bool overlapping = false,
                         std::optional<std::pair<std::int64_t, std::int64_t>> range = {});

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
