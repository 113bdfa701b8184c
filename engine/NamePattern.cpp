/*
 * Folds names by stripping nonspacing marks and lower-casing through an ICU transliterator, and
 * matches folded names against case-insensitive regular expressions compiled once per pattern.
 * Both caches are function statics guarded by mutexes.
 */
#include "engine/NamePattern.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace noctavo {

namespace {

// Decompose, drop the combining marks, recompose, lower-case.
icu::Transliterator* folding() {
    // Built once; if ICU cannot create it, the result stays null and foldedName falls back to
    // plain lower-casing.
    static icu::Transliterator* transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto* made = icu::Transliterator::createInstance(
            "NFD; [:Nonspacing Mark:] Remove; NFC; Lower", UTRANS_FORWARD, status);
        return U_SUCCESS(status) ? made : nullptr;
    }();
    return transliterator;
}

} // namespace

std::string foldedName(std::string_view name) {
    auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
    static std::mutex mutex; // a transliterator is not safe for concurrent use
    {
        std::lock_guard lock(mutex);
        if (auto* transliterator = folding()) {
            transliterator->transliterate(text);
        } else {
            text.toLower();
        }
    }
    std::string folded;
    text.toUTF8String(folded);
    return folded;
}

bool nameMatches(std::string_view name, const char* pattern) {
    // The patterns are a handful of literals: compile each once.
    static std::mutex mutex;
    static std::map<std::string, std::regex> compiled;
    // The pointer stays valid after the lock is released because std::map never moves its elements
    // on insertion.
    const std::regex* expression;
    {
        std::lock_guard lock(mutex);
        auto found = compiled.find(pattern);
        if (found == compiled.end()) {
            found = compiled.emplace(pattern, std::regex(pattern, std::regex::icase)).first;
        }
        expression = &found->second;
    }
    // The pattern is matched against the folded name, so an accented pattern will not match.
    return std::regex_search(foldedName(name), *expression);
}

} // namespace noctavo
