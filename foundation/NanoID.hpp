#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// The character sets identifiers are drawn from.
enum class NanoIDAlphabet {
    urlSafe,
    uppercasedLatinLetters,
    lowercasedLatinLetters,
    numbers,
    symbols,
    all
};

std::string_view text(NanoIDAlphabet alphabet);

// Short random identifiers: each character drawn uniformly and independently from the
// alphabet's user-perceived characters by the system's cryptographically secure generator.
// A character that occurs twice in the alphabet is twice as likely. Instances never change;
// any thread may use them.
class NanoID {
public:
    NanoID(const std::vector<NanoIDAlphabet>& alphabet, std::int64_t size);

    std::int64_t size() const { return size_; }
    const std::string& alphabet() const { return alphabet_; }
    // An identifier of `size` characters from this instance's alphabet; named apart from the
    // static new_(), which takes the same arguments.
    std::string make() const;

    // 21 characters from the URL-safe alphabet.
    static std::string new_();
    static std::string new_(const std::vector<NanoIDAlphabet>& alphabet, std::int64_t size);
    static std::string new_(std::int64_t size);
    // From the `all` alphabet: `limit` characters up to 9, else 10 to limit-1 (10 for 10).
    static std::string newOfRandomSize(std::int64_t limit);

private:
    std::int64_t size_;
    std::string alphabet_;
    std::vector<std::string> characters_;
};

} // namespace kelvara
