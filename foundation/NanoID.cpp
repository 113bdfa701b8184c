/*
 * Generates random identifiers by splitting an alphabet's text into characters and drawing each
 * position with arc4random_uniform. The named alphabets are string constants, and joined()
 * concatenates several of them, so repeated sets repeat characters.
 */
#include "foundation/NanoID.hpp"

#include "foundation/UnicodeText.hpp"
#include "platform/runtime/Precondition.hpp"

#include <cstdlib>
#include <limits>

namespace kelvara {

namespace {

constexpr std::string_view urlSafeText =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890~_";
constexpr std::string_view symbolsText = "§±!@#$%^&*()_+-=[]{};':,.<>?`~ /|";
constexpr std::string_view allText = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "1234567890§±!@#$%^&*()_+-=[]{};':,.<>?`~ /|";

// A uniform integer in [0, bound) from the system's secure generator, free of modulo bias.
std::uint32_t uniform(std::int64_t bound) {
    platform::precondition(bound >= 0 && bound <= std::numeric_limits<std::uint32_t>::max(),
                           "a random bound must fit 32 bits");
    // arc4random_uniform rejects the values that would bias the modulo; a bound of 0 or 1 yields
    // 0.
    return arc4random_uniform(static_cast<std::uint32_t>(bound));
}

std::string generate(const std::vector<std::string>& characters, std::int64_t size) {
    platform::precondition(size >= 0, "an identifier needs a size of 0 or more");
    // Size 0 gives an empty string even from an empty alphabet; a negative size, or drawing from
    // no characters, fails the precondition.
    platform::precondition(size == 0 || !characters.empty(),
                           "an identifier needs characters to draw from");
    std::string id;
    for (std::int64_t i = 0; i < size; ++i) {
        id += characters[uniform(static_cast<std::int64_t>(characters.size()))];
    }
    return id;
}

std::string joined(const std::vector<NanoIDAlphabet>& alphabet) {
    std::string result;
    for (const auto set : alphabet) {
        result += text(set);
    }
    return result;
}

const std::vector<std::string>& urlSafeCharacters() {
    // Built once and never freed; new_() and newOfRandomSize() share these lists instead of
    // splitting the text on each call.
    static const auto* const shared = new std::vector<std::string>(characters(urlSafeText));
    return *shared;
}

const std::vector<std::string>& allCharacters() {
    static const auto* const shared = new std::vector<std::string>(characters(allText));
    return *shared;
}

} // namespace

std::string_view text(NanoIDAlphabet alphabet) {
    switch (alphabet) {
    case NanoIDAlphabet::urlSafe:
        return urlSafeText;
    case NanoIDAlphabet::uppercasedLatinLetters:
        return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    case NanoIDAlphabet::lowercasedLatinLetters:
        return "abcdefghijklmnopqrstuvwxyz";
    case NanoIDAlphabet::numbers:
        return "1234567890";
    case NanoIDAlphabet::symbols:
        return symbolsText;
    case NanoIDAlphabet::all:
        return allText;
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    platform::preconditionFailure("unknown NanoID alphabet");
}

NanoID::NanoID(const std::vector<NanoIDAlphabet>& alphabet, std::int64_t size)
    : size_(size), alphabet_(joined(alphabet)), characters_(characters(alphabet_)) {}

std::string NanoID::make() const {
    return generate(characters_, size_);
}

std::string NanoID::new_() {
    return new_(21);
}

std::string NanoID::new_(const std::vector<NanoIDAlphabet>& alphabet, std::int64_t size) {
    // Joins and splits on every call, unlike an instance's make().
    return generate(characters(joined(alphabet)), size);
}

std::string NanoID::new_(std::int64_t size) {
    return generate(urlSafeCharacters(), size);
}

std::string NanoID::newOfRandomSize(std::int64_t limit) {
    // For example, limit 15 draws uniform(5), 0 to 4, giving 10 to 14 characters; a negative limit
    // fails generate's size precondition.
    const auto size = limit <= 9 ? limit : 10 + static_cast<std::int64_t>(uniform(limit - 10));
    return generate(allCharacters(), size);
}

} // namespace kelvara
