#include "foundation/TextHelpers.hpp"

#include "foundation/UnicodeText.hpp"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace kelvara {

namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

// The characters of the text in composed form, so canonically equivalent texts compare equal.
std::vector<std::string> composedCharacters(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return characters(text);
    }
    const auto normalised = nfc->normalize(unicode(text), status);
    return U_FAILURE(status) ? characters(text) : characters(utf8(normalised));
}

std::optional<size_t> find(const std::vector<std::string>& text,
                           const std::vector<std::string>& target, size_t from, size_t end) {
    if (target.empty() || end > text.size() || from > end || end - from < target.size()) {
        return std::nullopt;
    }
    const auto first = text.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = text.begin() + static_cast<std::ptrdiff_t>(end);
    const auto found = std::search(first, last, target.begin(), target.end());
    if (found == last) {
        return std::nullopt;
    }
    return static_cast<size_t>(found - text.begin());
}

bool isWhiteSpace(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

} // namespace

std::string trimmed(std::string_view text) {
    const auto scalars = unicodeScalars(text);
    if (!scalars) {
        return std::string(text);
    }
    const auto first = std::find_if_not(scalars->begin(), scalars->end(), isWhiteSpace);
    const auto last =
        std::find_if_not(scalars->rbegin(), std::make_reverse_iterator(first), isWhiteSpace).base();
    std::string result;
    for (auto it = first; it != last; ++it) {
        appendUtf8(result, *it);
    }
    return result;
}

std::string replacingFirstOccurrence(std::string_view text, std::string_view target,
                                     std::string_view replacement) {
    const auto at = target.empty() ? std::string_view::npos : text.find(target);
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    std::string result(text.substr(0, at));
    result += replacement;
    result += text.substr(at + target.size());
    return result;
}

std::string titleCasedWords(std::string_view text) {
    std::string spaced;
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z') {
            spaced += ' ';
        }
        spaced += c;
    }
    auto words = unicode(trimmed(spaced));
    words.toTitle(nullptr, icu::Locale::getRoot());
    return utf8(words);
}

std::int64_t occurrences(std::string_view text, const std::optional<std::string>& target,
                         bool overlapping,
                         std::optional<std::pair<std::int64_t, std::int64_t>> range) {
    if (!target || target->empty()) {
        return 0;
    }
    const auto haystack = composedCharacters(text);
    const auto needle = composedCharacters(*target);
    const auto size = static_cast<std::int64_t>(haystack.size());
    auto start = static_cast<size_t>(std::clamp<std::int64_t>(range ? range->first : 0, 0, size));
    const auto end =
        static_cast<size_t>(std::clamp<std::int64_t>(range ? range->second : size, 0, size));
    std::int64_t count = 0;
    while (const auto found = find(haystack, needle, start, end)) {
        ++count;
        start = *found + (overlapping ? 1 : needle.size());
    }
    return count;
}

std::optional<std::int64_t> offsetOfText(std::string_view text, std::string_view target,
                                         std::int64_t from) {
    const auto haystack = composedCharacters(text);
    const auto start = static_cast<size_t>(
        std::clamp<std::int64_t>(from, 0, static_cast<std::int64_t>(haystack.size())));
    const auto found = find(haystack, composedCharacters(target), start, haystack.size());
    return found ? std::optional<std::int64_t>(static_cast<std::int64_t>(*found)) : std::nullopt;
}

namespace detail {

std::string substituteObjects(std::string_view format, const std::vector<std::string>& arguments) {
    std::string result;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            result += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            result += '%';
            ++i;
            continue;
        }
        if (format[i + 1] == '@') {
            result += next < arguments.size() ? arguments[next] : "";
            ++next;
            ++i;
            continue;
        }
        // "%n$@": the n-th argument, counting from 1.
        size_t j = i + 1;
        size_t position = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            position = position * 10 + static_cast<size_t>(format[j++] - '0');
        }
        if (j + 1 < format.size() && j > i + 1 && format[j] == '$' && format[j + 1] == '@') {
            result += position >= 1 && position <= arguments.size() ? arguments[position - 1] : "";
            i = j + 1;
            continue;
        }
        result += format[i];
    }
    return result;
}

} // namespace detail

} // namespace kelvara
