/*
 * Tests that a Hashids instance turns lists of non-negative 64-bit integers into short strings
 * fixed by its salt, minimum length and alphabet, and turns them back. The cases pin known hashes,
 * how the alphabet is split into separators, guards and the remaining alphabet, padding to a
 * minimum length, agreement between instances with equal settings, and decoding of bad text
 * without a hard failure. Character widths of 8 and 16 bits are both exercised, and a negative
 * number ends the process.
 */
#include "foundation/Hashids.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

// Appends each character as UTF-8 so that the separator, guard and alphabet sets can be compared
// with plain string literals.
std::string text(const Hashids::Chars& chars) {
    std::string result;
    for (const auto c : chars) {
        appendUtf8(result, c);
    }
    return result;
}

TEST(Hashids, KnownHashesWithASaltDecodeBack) {
    struct Case {
        std::vector<std::int64_t> numbers;
        std::uint64_t minLength;
        std::string hash;
    };
    const Case cases[] = {
        {{12345}, 0, "NkK9"},
        {{1, 2, 3}, 0, "laHquq"},
        {{1}, 8, "gB0NV05e"},
    };
    // Each case checks both directions against a fixed hash, so any change to the shuffle or the
    // salt handling shows up here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hash);
        const Hashids hashids("this is my salt", c.minLength);
        EXPECT_EQ(hashids.encode(c.numbers), c.hash);
        EXPECT_EQ(hashids.decode(c.hash), c.numbers);
        // For these values decodeInt64 must return the same list as decode.
        EXPECT_EQ(hashids.decodeInt64(c.hash), c.numbers);
    }
}

TEST(Hashids, DefaultSetsWithAnEmptySalt) {
    const Hashids hashids("");
    // With the default alphabet and an empty salt, the sets must come out exactly as listed, so
    // their order is part of the contract.
    EXPECT_EQ(text(hashids.seps()), "cfhistuCFHISTU");
    EXPECT_EQ(text(hashids.guards()), "abde");
    EXPECT_EQ(text(hashids.alphabet()), "gjklmnopqrvwxyzABDEGJKLMNOPQRVWXYZ1234567890");
}

TEST(Hashids, ShortAlphabetTopsUpSeparators) {
    const Hashids hashids("", 0, "0123456789abcdef");
    // A 16-character alphabet holds only two default separators, so the test expects the list to
    // be topped up from the alphabet's own characters.
    EXPECT_EQ(text(hashids.seps()), "cf01");
    EXPECT_EQ(text(hashids.guards()), "2");
    EXPECT_EQ(text(hashids.alphabet()), "3456789abde");
    // This is the same alphabet with characters repeated; duplicates must be dropped so that the
    // sets and the hashes match the deduplicated alphabet.
    const Hashids repeated("", 0, "0012345678899abcdeff");
    EXPECT_EQ(repeated.alphabet(), hashids.alphabet());
    EXPECT_EQ(repeated.encode({7, 300}), hashids.encode({7, 300}));
}

TEST(Hashids, RoundTripsManyListsAndPadsToTheMinimumLength) {
    const std::vector<std::vector<std::int64_t>> lists = {
        {0}, {1, 2, 3}, {999999999999}, {(1LL << 53) - 1, 0, 42}, {5, 5, 5, 5, 5, 5}};
    for (const std::uint64_t minLength : {0, 1, 5, 10, 30, 100}) {
        const Hashids hashids("pepper", minLength);
        for (const auto& numbers : lists) {
            const auto hash = hashids.encode(numbers);
            SCOPED_TRACE(hash);
            EXPECT_GE(hash.size(), minLength);
            if (minLength > 0) {
                EXPECT_TRUE(hash.size() == minLength || hashids.encode(numbers).size() > minLength);
            }
            EXPECT_EQ(hashids.decode(hash), numbers);
            // Decoding trims leading and trailing whitespace, including the non-breaking space
            // U+00A0, before it reads the hash.
            EXPECT_EQ(hashids.decode(" \n" + hash + "\t\u00A0\r\n"), numbers);
        }
    }
}

TEST(Hashids, EmptyListEncodesToTheLotteryAndPadsSafely) {
    const Hashids plain("this is my salt");
    ASSERT_EQ(plain.encode(std::vector<std::int64_t>{}), "5");
    ASSERT_EQ(Hashids("this is my salt", 2).encode(std::vector<std::int64_t>{}), "d5");
    for (const std::uint64_t minLength : {2, 3, 4, 8, 20}) {
        const Hashids hashids("this is my salt", minLength);
        const auto hash = hashids.encode(std::vector<std::int64_t>{});
        EXPECT_EQ(hash.size(), minLength);
        // One guard goes in front of the lottery; no guard follows it, for there is no third
        // character to pick one.
        EXPECT_NE(hash.find("d5"), std::string::npos) << hash;
        EXPECT_EQ(hashids.encode(std::vector<std::int64_t>{}), hash);
    }
}

TEST(Hashids, InstancesWithTheSameSettingsAgree) {
    const Hashids a("salt", 12), b("salt", 12);
    EXPECT_EQ(a.encode({3, 1, 4}), b.encode({3, 1, 4}));
    EXPECT_EQ(b.decode(a.encode({3, 1, 4})), (std::vector<std::int64_t>{3, 1, 4}));
    // A different salt with the same numbers must give a different hash.
    EXPECT_NE(Hashids("other").encode({3, 1, 4}), a.encode({3, 1, 4}));
}

TEST(Hashids, UntrustedTextNeverFailsHard) {
    const Hashids hashids("this is my salt");
    EXPECT_TRUE(hashids.decode("").empty());
    EXPECT_TRUE(hashids.decode("   \n").empty());
    const auto guards = text(hashids.guards());
    // Text made only of guard characters holds no number, so it decodes to an empty list.
    EXPECT_TRUE(hashids.decode(guards + guards).empty());
    // A part far too long for 64 bits, a character beyond 16 bits, bytes that are no UTF-8.
    EXPECT_TRUE(hashids.decode("N" + std::string(40, 'k')).empty());
    EXPECT_TRUE(hashids.decode("N" + std::string(400, 'k')).empty());
    EXPECT_TRUE(Hashids_<std::uint16_t>("this is my salt").decode("Nk😀K9").empty());
    EXPECT_TRUE(hashids
                    .decode(std::string("Nk\xFF"
                                        "K9"))
                    .empty());
    // Text that is no hash still decodes to some list, without checking it.
    EXPECT_NO_FATAL_FAILURE(hashids.decode("hello world"));
}

TEST(Hashids, NarrowCharactersWork) {
    const Hashids_<std::uint8_t> hashids("this is my salt");
    EXPECT_EQ(hashids.encode({12345}), "NkK9");
    EXPECT_EQ(hashids.decode("NkK9"), std::vector<std::int64_t>{12345});
}

TEST(HashidsDeathTest, NegativeNumbersStop) {
    // The death assertion expects the dying process to write a message containing "non-negative".
    EXPECT_DEATH(Hashids("s").encode({-1}), "non-negative");
}

} // namespace
} // namespace kelvara
