/*
 * Turns lists of non-negative 64-bit integers into short texts and back, following the Hashids
 * scheme. The constructor splits the given alphabet once into letters, separators and guards, each
 * reordered by a salt-driven shuffle, and these lists stay read-only afterwards. Encoding picks a
 * lottery character from a sum over the numbers, reshuffles the alphabet before each number,
 * writes the number in that base, joins numbers with separators and pads with guards and alphabet
 * halves up to the minimum length. Decoding reverses this: it strips the guards, reads the
 * lottery, splits at separators and replays the same shuffles in the same order. Texts become
 * lists of Unicode scalar values on the way in and UTF-8 on the way out.
 */
#pragma once

#include "foundation/TextHelpers.hpp"
#include "foundation/UnicodeText.hpp"
#include "platform/runtime/Precondition.hpp"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// The two default texts of the Hashids algorithm.
struct HashidsOptions {
    static constexpr std::string_view defaultAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
    // Only those of these that are also in the alphabet become separators, in this order; the rest
    // are ignored.
    static constexpr std::string_view defaultSeparators = "cfhistuCFHISTU";
};

// Hashids: lists of non-negative integers to short texts and back. The same salt, alphabet
// and minimum length always give the same text for the same numbers. Generic over the
// character type, so texts can be handled as lists of character codes (one Unicode scalar
// value each). An instance never changes after construction; any thread may use it.
//
// Decoding takes text from outside and never fails hard: a text with a character that does
// not fit `Char`, or a part whose value does not fit a signed 64-bit integer, decodes to the
// empty list as a whole.
template <std::unsigned_integral Char>
class Hashids_ {
public:
    using Chars = std::vector<Char>;

    explicit Hashids_(std::string_view salt, std::uint64_t minHashLength = 0,
                      std::optional<std::string_view> alphabet = std::nullopt);

    std::string encode(std::initializer_list<std::int64_t> numbers) const {
        return encode(std::vector<std::int64_t>(numbers));
    }
    // Converts the character codes from encodeNumbers to UTF-8.
    std::string encode(const std::vector<std::int64_t>& numbers) const {
        return text(encodeNumbers(numbers));
    }
    std::vector<std::int64_t> decode(std::string_view hash) const;
    std::vector<std::int64_t> decode(const Chars& hash) const { return decodeHash(hash); }
    std::vector<std::int64_t> decodeInt64(std::string_view hash) const { return decode(hash); }
    std::vector<std::int64_t> decodeInt64(const Chars& hash) const { return decodeHash(hash); }

    std::uint64_t minHashLength() const { return minHashLength_; }
    const Chars& alphabet() const { return alphabet_; }
    const Chars& seps() const { return seps_; }
    const Chars& salt() const { return salt_; }
    const Chars& guards() const { return guards_; }

    Chars encodeNumbers(const std::vector<std::int64_t>& numbers) const;
    std::vector<std::int64_t> decodeHash(const Chars& hash) const;

private:
    static std::optional<Chars> chars(std::string_view text);
    static std::string text(const Chars& chars);
    static void shuffle(Chars& list, const Char* salt, size_t saltLength);
    static bool contains(const Chars& list, Char c);
    static std::vector<Chars> split(const Chars& list, const Chars& at);
    static Chars makeShuffleBuffer(Char lottery, const Chars& salt, const Chars& alphabet);
    static std::optional<std::int64_t> value(const Chars& part, const Chars& alphabet);

    std::uint64_t minHashLength_;
    Chars alphabet_;
    Chars seps_;
    Chars salt_;
    Chars guards_;
};

using Hashids = Hashids_<std::uint32_t>;

template <std::unsigned_integral Char>
std::optional<typename Hashids_<Char>::Chars> Hashids_<Char>::chars(std::string_view text) {
    // A text that does not read as Unicode scalars gives no list, and so does any scalar above the
    // largest value of Char.
    const auto scalars = unicodeScalars(text);
    if (!scalars) {
        return std::nullopt;
    }
    Chars result;
    result.reserve(scalars->size());
    for (const char32_t scalar : *scalars) {
        if (scalar > std::numeric_limits<Char>::max()) {
            return std::nullopt;
        }
        result.push_back(static_cast<Char>(scalar));
    }
    return result;
}

template <std::unsigned_integral Char>
std::string Hashids_<Char>::text(const Chars& chars) {
    std::string result;
    for (const Char c : chars) {
        const auto value = static_cast<std::uint64_t>(c);
        // Codes beyond the Unicode range are dropped silently rather than written.
        if (value <= 0x10FFFF) {
            appendUtf8(result, static_cast<char32_t>(value));
        }
    }
    return result;
}

// Walks i from the last index down to 1, takes salt character v (cycling through the salt), adds
// its code to the running p and swaps i with (c + v + p) % i, so j is always below i. Example: [x,
// y, z] with salt code 97: i=2 gives j=(97+0+97)%2=0, [z, y, x]; i=1 gives j=0, [y, z, x]. An
// empty salt or a list of fewer than two leaves the list unchanged.
template <std::unsigned_integral Char>
void Hashids_<Char>::shuffle(Chars& list, const Char* salt, size_t saltLength) {
    if (saltLength == 0) {
        return;
    }
    std::int64_t v = 0;
    std::int64_t p = 0;
    for (std::int64_t i = static_cast<std::int64_t>(list.size()) - 1; i > 0; --i) {
        v %= static_cast<std::int64_t>(saltLength);
        const auto c = static_cast<std::int64_t>(salt[v]);
        p += c;
        const auto j = (c + v + p) % i;
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        ++v;
    }
}

template <std::unsigned_integral Char>
bool Hashids_<Char>::contains(const Chars& list, Char c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

template <std::unsigned_integral Char>
Hashids_<Char>::Hashids_(std::string_view salt, std::uint64_t minHashLength,
                         std::optional<std::string_view> alphabet)
    : minHashLength_(minHashLength) {
    platform::precondition(minHashLength <= std::uint64_t{INT64_MAX},
                           "Hashids needs a minimum length within 63 bits");
    const auto saltChars = chars(salt);
    const auto alphabetChars = chars(alphabet.value_or(HashidsOptions::defaultAlphabet));
    const auto separatorChars = chars(HashidsOptions::defaultSeparators);
    platform::precondition(saltChars && alphabetChars && separatorChars,
                           "Hashids needs a salt and an alphabet that fit its characters");
    // Duplicate alphabet characters are dropped, each keeping its first position.
    salt_ = *saltChars;
    for (const Char c : *alphabetChars) {
        if (!contains(alphabet_, c)) {
            alphabet_.push_back(c);
        }
    }
    for (const Char c : *separatorChars) {
        if (contains(alphabet_, c)) {
            seps_.push_back(c);
        }
    }
    // Separators leave the alphabet, so no character is both a digit and a separator.
    std::erase_if(alphabet_, [&](Char c) { return contains(seps_, c); });
    shuffle(seps_, salt_.data(), salt_.size());

    // With no separators, or more than 3.5 letters per separator, the leading letters move to the
    // separators until there are ceil(letters / 3.5), at least 2. With the default alphabet: 62
    // letters, all 14 separators found, 48 left; 48 / 14 is about 3.43, so nothing moves.
    if (seps_.empty() ||
        static_cast<double>(alphabet_.size()) / static_cast<double>(seps_.size()) > 3.5) {
        auto wanted = static_cast<size_t>(std::ceil(static_cast<double>(alphabet_.size()) / 3.5));
        if (wanted == 1) {
            wanted = 2;
        }
        if (wanted > seps_.size()) {
            const auto moved = std::min(wanted - seps_.size(), alphabet_.size());
            seps_.insert(seps_.end(), alphabet_.begin(), alphabet_.begin() + moved);
            alphabet_.erase(alphabet_.begin(), alphabet_.begin() + moved);
        }
    }
    // The alphabet is shuffled only after separators were taken, so the guards below come from the
    // shuffled order.
    shuffle(alphabet_, salt_.data(), salt_.size());

    // One guard per twelve letters, rounded up: the default case takes ceil(48 / 12) = 4 guards,
    // leaving 44 letters. With fewer than 3 letters the guards come from the separators instead.
    const auto guardCount =
        static_cast<size_t>(std::ceil(static_cast<double>(alphabet_.size()) / 12.0));
    auto& source = alphabet_.size() < 3 ? seps_ : alphabet_;
    const auto taken = std::min(guardCount, source.size());
    guards_.assign(source.begin(), source.begin() + taken);
    source.erase(source.begin(), source.begin() + taken);
}

// The buffer is [lottery, salt..., alphabet...]. Shuffles use its first alphabet-length characters
// as their salt, so the key is the lottery, then the salt, then as much of the current alphabet as
// fits.
template <std::unsigned_integral Char>
typename Hashids_<Char>::Chars Hashids_<Char>::makeShuffleBuffer(Char lottery, const Chars& salt,
                                                                 const Chars& alphabet) {
    Chars buffer;
    buffer.reserve(1 + salt.size() + alphabet.size());
    buffer.push_back(lottery);
    buffer.insert(buffer.end(), salt.begin(), salt.end());
    buffer.insert(buffer.end(), alphabet.begin(), alphabet.end());
    return buffer;
}

template <std::unsigned_integral Char>
typename Hashids_<Char>::Chars
Hashids_<Char>::encodeNumbers(const std::vector<std::int64_t>& numbers) const {
    platform::precondition(!alphabet_.empty(), "Hashids needs a non-empty alphabet");
    Chars a = alphabet_;
    std::int64_t h = 0;
    for (size_t i = 0; i < numbers.size(); ++i) {
        platform::precondition(numbers[i] >= 0, "Hashids encodes non-negative numbers only");
        // Example: {1, 2, 3} gives 1 % 100 + 2 % 101 + 3 % 102 = 6, so with 44 letters the lottery
        // is a[6]. The empty list gives h = 0, a[0], and a result of the lottery alone.
        h += numbers[i] % static_cast<std::int64_t>(i + 100);
    }
    const auto length = static_cast<std::int64_t>(a.size());
    const Char lottery = a[static_cast<size_t>(h % length)];
    Chars result{lottery};
    Chars buffer = makeShuffleBuffer(lottery, salt_, a);
    const auto alphabetPart = static_cast<std::ptrdiff_t>(1 + salt_.size());

    for (size_t i = 0; i < numbers.size(); ++i) {
        // The alphabet is reshuffled before each number, so equal numbers at different positions
        // get different characters.
        shuffle(a, buffer.data(), a.size());
        const size_t start = result.size();
        Chars digits;
        std::int64_t n = numbers[i];
        // Writes the number in base length, least significant first, then reversed. Example with
        // 44 letters: 50 gives a[50 % 44] = a[6], then a[1], stored as a[1] a[6]. Zero still
        // writes one character.
        do {
            digits.push_back(a[static_cast<size_t>(n % length)]);
            n /= length;
        } while (n > 0);
        result.insert(result.end(), digits.rbegin(), digits.rend());
        if (i + 1 < numbers.size()) {
            platform::precondition(!seps_.empty(), "Hashids needs separators");
            // The separator depends on the number and on the code of its first character, so it
            // varies from text to text.
            const auto m = numbers[i] % (static_cast<std::int64_t>(result[start]) +
                                         static_cast<std::int64_t>(i));
            result.push_back(seps_[static_cast<size_t>(m) % seps_.size()]);
        }
        // Putting the shuffled alphabet into the buffer tail makes the next key depend on it;
        // decodeHash repeats this step in the same place, or its shuffles would not match.
        std::copy(a.begin(), a.end(), buffer.begin() + alphabetPart);
    }

    const auto minLength = static_cast<size_t>(minHashLength_);
    if (result.size() < minLength) {
        platform::precondition(!guards_.empty(), "Hashids needs guards to pad");
        const auto guardAt = [&](Char c) {
            return guards_[static_cast<size_t>((h + static_cast<std::int64_t>(c)) %
                                               static_cast<std::int64_t>(guards_.size()))];
        };
        // The leading guard is picked from h plus the lottery's code, the trailing one from h plus
        // the first digit character's code.
        result.insert(result.begin(), guardAt(result[0]));
        // The empty list leaves only the guard and the lottery: there is no third character.
        if (result.size() < minLength && result.size() > 2) {
            result.push_back(guardAt(result[2]));
        }
    }
    // Padding wraps the result between the second and first halves of a freshly self-shuffled
    // alphabet, then keeps a centred window. Example: 7 characters, minimum 10, half 22: 22 + 7 +
    // 22 = 51, excess 41, so the 10 characters from position 20 remain.
    const size_t half = a.size() / 2;
    while (result.size() < minLength) {
        const Chars key = a;
        shuffle(a, key.data(), key.size());
        Chars padded(a.begin() + static_cast<std::ptrdiff_t>(half), a.end());
        padded.insert(padded.end(), result.begin(), result.end());
        padded.insert(padded.end(), a.begin(), a.begin() + static_cast<std::ptrdiff_t>(half));
        result = std::move(padded);
        if (result.size() > minLength) {
            const auto excess = result.size() - minLength;
            const auto from = result.begin() + static_cast<std::ptrdiff_t>(excess / 2);
            result = Chars(from, from + static_cast<std::ptrdiff_t>(minLength));
        }
    }
    return result;
}

template <std::unsigned_integral Char>
std::vector<typename Hashids_<Char>::Chars> Hashids_<Char>::split(const Chars& list,
                                                                  const Chars& at) {
    // Always at least one piece; adjacent delimiters or one at either end give empty pieces.
    // Example: x G y G z split at G gives x, y and z.
    std::vector<Chars> pieces(1);
    for (const Char c : list) {
        if (contains(at, c)) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(c);
        }
    }
    return pieces;
}

template <std::unsigned_integral Char>
std::optional<std::int64_t> Hashids_<Char>::value(const Chars& part, const Chars& alphabet) {
    // Reads the part as a base-alphabet-size number, most significant first; characters outside
    // the alphabet are skipped and use up no power. An empty part reads as 0.
    auto exponent = static_cast<double>(part.size());
    const auto base = static_cast<double>(alphabet.size());
    double sum = 0;
    for (const Char c : part) {
        const auto found = std::find(alphabet.begin(), alphabet.end(), c);
        if (found != alphabet.end()) {
            exponent -= 1;
            sum += std::pow(base, exponent) * static_cast<double>(found - alphabet.begin());
        }
    }
    // 2^63 itself is the first double that no longer fits.
    if (!std::isfinite(sum) || sum >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(sum);
}

template <std::unsigned_integral Char>
std::vector<std::int64_t> Hashids_<Char>::decodeHash(const Chars& hash) const {
    Chars a = alphabet_;
    const auto pieces = split(hash, guards_);
    // One or two guards give two or three pieces with the body in the middle; with none, or more
    // than two, the first piece is taken.
    const auto& piece = pieces.size() == 2 || pieces.size() == 3 ? pieces[1] : pieces[0];
    if (piece.empty()) {
        return {};
    }
    // The body starts with the lottery; the rest, split at separators, holds one part per number.
    const Char lottery = piece.front();
    const auto parts = split(Chars(piece.begin() + 1, piece.end()), seps_);
    Chars buffer = makeShuffleBuffer(lottery, salt_, a);
    const auto alphabetPart = static_cast<std::ptrdiff_t>(1 + salt_.size());
    std::vector<std::int64_t> numbers;
    for (const auto& part : parts) {
        shuffle(a, buffer.data(), a.size());
        const auto number = value(part, a);
        // One part past the signed 64-bit range empties the whole result, not just that number.
        if (!number) {
            return {};
        }
        numbers.push_back(*number);
        std::copy(a.begin(), a.end(), buffer.begin() + alphabetPart);
    }
    return numbers;
}

template <std::unsigned_integral Char>
std::vector<std::int64_t> Hashids_<Char>::decode(std::string_view hash) const {
    // The text goes through trimmed before conversion; a text that does not convert decodes to the
    // empty list.
    const auto hashChars = chars(trimmed(hash));
    if (!hashChars) {
        return {};
    }
    return decodeHash(*hashChars);
}

} // namespace kelvara
