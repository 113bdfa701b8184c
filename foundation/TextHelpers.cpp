/*
 * Searches and counts text in user-perceived characters under compare options, using ICU for
 * normalisation, case and width folding. It also trims Unicode white space, replaces text,
 * title-cases words and fills %@ formats. comparisonKeys turns both texts into one key per
 * character, composed unless literal is set and then folded as the options ask. find looks for the
 * target's keys among the text's keys, and occurrences and offsetOfText clamp their ranges and
 * call find.
 */
#include "foundation/TextHelpers.hpp"

#include "foundation/UnicodeText.hpp"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace kelvara {

namespace {

icu::UnicodeString unicode(std::string_view text) {
    // The size is narrowed to int32 for ICU.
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
    // If ICU fails to load or apply the normaliser, the text is split uncomposed rather than
    // failing.
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return characters(text);
    }
    const auto normalised = nfc->normalize(unicode(text), status);
    return U_FAILURE(status) ? characters(text) : characters(utf8(normalised));
}

// Full-width ASCII and the ideographic space become their plain forms, half-width forms
// their usual width.
std::string widthFolded(std::string_view character) {
    // Text that cannot be split into scalars is returned unchanged.
    const auto scalars = unicodeScalars(character);
    if (!scalars) {
        return std::string(character);
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfkc = icu::Normalizer2::getNFKCInstance(status);
    std::string result;
    for (const char32_t c : *scalars) {
        // Subtracting 0xFEE0 maps U+FF01..U+FF5E onto ASCII 0x21..0x7E, so U+FF21 becomes 0x41,
        // "A".
        if (c >= 0xFF01 && c <= 0xFF5E) {
            appendUtf8(result, c - 0xFEE0);
        } else if (c == 0x3000) {
            result += ' ';
        } else if (c >= 0xFF61 && c <= 0xFFEE && U_SUCCESS(status)) {
            UErrorCode normalising = U_ZERO_ERROR;
            const auto folded =
                nfkc->normalize(icu::UnicodeString(static_cast<UChar32>(c)), normalising);
            if (U_SUCCESS(normalising)) {
                result += utf8(folded);
            } else {
                appendUtf8(result, c);
            }
        } else {
            appendUtf8(result, c);
        }
    }
    return result;
}

std::string withoutDiacritics(std::string_view character) {
    UErrorCode status = U_ZERO_ERROR;
    // The character is decomposed, its non-spacing marks are dropped and it is recomposed, so "é"
    // becomes "e" plus U+0301 and then "e". Any ICU failure returns the character unchanged.
    const auto* nfd = icu::Normalizer2::getNFDInstance(status);
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return std::string(character);
    }
    const auto decomposed = nfd->normalize(unicode(character), status);
    icu::UnicodeString bare;
    for (std::int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) {
            bare.append(c);
        }
    }
    const auto composed = nfc->normalize(bare, status);
    return U_FAILURE(status) ? std::string(character) : utf8(composed);
}

// Letters folded for a case-insensitive match; a locale lowers its own way first (Turkish
// "I" is dotless "ı", not "i").
std::string caseFolded(std::string_view character, const std::optional<icu::Locale>& locale) {
    auto folded = unicode(character);
    // The default fold alone maps "I" to "i". With a Turkish locale, toLower gives "ı" first, and
    // folding keeps it.
    if (locale) {
        folded.toLower(*locale);
    }
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    return utf8(folded);
}

// The characters of a text as the search compares them.
std::vector<std::string> comparisonKeys(std::string_view text, CompareOptions options,
                                        const std::optional<icu::Locale>& locale) {
    // The folds run in a fixed order: width, then diacritics, then case.
    auto keys = (options & literal) != 0 ? characters(text) : composedCharacters(text);
    for (auto& key : keys) {
        if ((options & widthInsensitive) != 0) {
            key = widthFolded(key);
        }
        if ((options & diacriticInsensitive) != 0) {
            key = withoutDiacritics(key);
        }
        if ((options & caseInsensitive) != 0) {
            key = caseFolded(key, locale);
        }
    }
    return keys;
}

// Where `target` matches within [from, end) of `text` under the options.
std::optional<size_t> find(const std::vector<std::string>& text,
                           const std::vector<std::string>& target, size_t from, size_t end,
                           CompareOptions options = 0) {
    // An empty target, a range outside the text, or a range shorter than the target never matches.
    if (target.empty() || end > text.size() || from > end || end - from < target.size()) {
        return std::nullopt;
    }
    const auto first = text.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = text.begin() + static_cast<std::ptrdiff_t>(end);
    const bool fromTheEnd = (options & backwards) != 0;
    if ((options & anchored) != 0) {
        // Anchored matches are checked only at the range's start, or at its end minus the target's
        // length when backwards.
        const auto at = fromTheEnd ? last - static_cast<std::ptrdiff_t>(target.size()) : first;
        if (!std::equal(target.begin(), target.end(), at)) {
            return std::nullopt;
        }
        return static_cast<size_t>(at - text.begin());
    }
    // Backwards gives the last occurrence in the range, forwards the first.
    const auto found = fromTheEnd ? std::find_end(first, last, target.begin(), target.end())
                                  : std::search(first, last, target.begin(), target.end());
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
    // The reverse search stops at the first non-space, so an all-white-space text gives an empty
    // result. Text that is not valid UTF-8 is returned unchanged.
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
    // An empty target leaves the text unchanged instead of inserting at the front. The search
    // compares bytes, not characters.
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
        // A space goes before every ASCII capital, and trimming drops the leading one. Root-locale
        // title casing also lowers the rest of each word, so "aURL" becomes "a U R L" and then "A
        // U R L".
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
                         bool overlapping, CompareOptions options,
                         std::optional<std::pair<std::int64_t, std::int64_t>> range,
                         const std::optional<std::string>& locale) {
    // No target or an empty target counts as zero occurrences.
    if (!target || target->empty()) {
        return 0;
    }
    std::optional<icu::Locale> icuLocale;
    if (locale) {
        icuLocale = icu::Locale(locale->c_str());
    }
    const auto haystack = comparisonKeys(text, options, icuLocale);
    const auto needle = comparisonKeys(*target, options, icuLocale);
    const auto size = static_cast<std::int64_t>(haystack.size());
    // Both ends are clamped to [0, size]. A start past the end makes find fail, so the count is 0.
    auto start = static_cast<size_t>(std::clamp<std::int64_t>(range ? range->first : 0, 0, size));
    const auto end =
        static_cast<size_t>(std::clamp<std::int64_t>(range ? range->second : size, 0, size));
    std::int64_t count = 0;
    while (const auto found = find(haystack, needle, start, end, options)) {
        ++count;
        // In "aaaa", "aa" is found at 0, 1 and 2 when overlapping, giving 3. Without overlapping
        // it is found at 0 and 2, giving 2.
        start = *found + (overlapping ? 1 : needle.size());
    }
    return count;
}

std::optional<std::int64_t> offsetOfText(std::string_view text, std::string_view target,
                                         std::int64_t from) {
    // No compare options apply here; only composed characters are compared, and the offset
    // returned counts them.
    const auto haystack = composedCharacters(text);
    const auto start = static_cast<size_t>(
        std::clamp<std::int64_t>(from, 0, static_cast<std::int64_t>(haystack.size())));
    const auto found = find(haystack, composedCharacters(target), start, haystack.size());
    return found ? std::optional<std::int64_t>(static_cast<std::int64_t>(*found)) : std::nullopt;
}

namespace detail {

// "%%" gives "%". "%@" takes the next argument in sequence, or nothing once the arguments run out.
// "%n$@" takes the n-th argument without moving that sequence. For "%2$@ and %@" with x and y, the
// result is "y and x".
std::string substituteObjects(std::string_view format, const std::vector<std::string>& arguments) {
    std::string result;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // A lone "%" at the very end is copied as it is.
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
        // At least one digit must come before "$@". Position 0 or one past the arguments gives
        // nothing.
        if (j + 1 < format.size() && j > i + 1 && format[j] == '$' && format[j + 1] == '@') {
            result += position >= 1 && position <= arguments.size() ? arguments[position - 1] : "";
            i = j + 1;
            continue;
        }
        // Any other "%" sequence keeps its "%", and the characters after it are copied as ordinary
        // text.
        result += format[i];
    }
    return result;
}

} // namespace detail

} // namespace kelvara
