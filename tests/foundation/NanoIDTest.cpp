/*
 * Tests the NanoID generator. Default identifiers are 21 characters from a 64-character URL-safe
 * alphabet. Instances are built from joined NanoIDAlphabet parts, and lengths are counted in
 * user-perceived characters rather than bytes. Random-size identifiers stay within their limit,
 * and broken preconditions end the process with a message. Uniformity is judged with a chi-square
 * statistic over character counts.
 */
#include "foundation/NanoID.hpp"

#include "foundation/UnicodeText.hpp"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace kelvara {
namespace {

// 26 capitals, 26 small letters, 10 digits and '~' and '_' make the 64 characters of the default
// alphabet.
const std::string urlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890~_";

// Pearson's statistic of the counts against equal expectations.
double chiSquare(const std::map<std::string, int>& counts, size_t bins, double draws) {
    // Equal share per bin: 20000 ids × 21 characters over 64 bins expects 6562.5 of each
    // character.
    const double expected = draws / static_cast<double>(bins);
    double sum = 0;
    for (const auto& [_, count] : counts) {
        sum += (count - expected) * (count - expected) / expected;
    }
    // Characters never drawn count fully against the spread.
    sum += static_cast<double>(bins - counts.size()) * expected;
    return sum;
}

TEST(NanoID, DefaultIdentifiersAre21UrlSafeCharacters) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const auto id = NanoID::new_();
        ASSERT_EQ(id.size(), 21u);
        EXPECT_EQ(id.find_first_not_of(urlSafe), std::string::npos) << id;
        seen.insert(id);
    }
    // One repeat among 1000 identifiers fails the test.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(NanoID, SpreadsUniformlyOverTheAlphabet) {
    std::map<std::string, int> counts, firstPosition;
    constexpr int ids = 20000;
    for (int i = 0; i < ids; ++i) {
        const auto id = NanoID::new_();
        for (const char c : id) {
            ++counts[std::string(1, c)];
        }
        // The first character is counted on its own, so a bias at one position is not averaged
        // away by the other 20.
        ++firstPosition[id.substr(0, 1)];
    }
    // Every one of the 64 characters must appear at least once.
    EXPECT_EQ(counts.size(), 64u);
    // 63 degrees of freedom: the mean is 63; a fair source exceeds 250 with a probability far
    // below 1e-20, while a source that skips or favours characters lands far above it.
    EXPECT_LT(chiSquare(counts, 64, ids * 21.0), 250.0);
    EXPECT_LT(chiSquare(firstPosition, 64, ids), 250.0);
}

TEST(NanoID, InstancesJoinTheirAlphabets) {
    const NanoID digits({NanoIDAlphabet::numbers}, 6);
    for (int i = 0; i < 100; ++i) {
        const auto id = digits.make();
        ASSERT_EQ(id.size(), 6u);
        EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
    }
    // Joining concatenates the parts and keeps duplicates, so two numbers parts give 20 characters
    // in the order 1 to 9 then 0.
    EXPECT_EQ(NanoID({NanoIDAlphabet::numbers, NanoIDAlphabet::numbers}, 1).alphabet(),
              "12345678901234567890");
    // An empty alphabet is accepted when the size is 0. With a size of 3 the same alphabet stops
    // the process, as the death test shows.
    EXPECT_EQ(NanoID({}, 0).make(), "");
    EXPECT_EQ(NanoID::new_(0), "");
}

TEST(NanoID, CountsUserPerceivedCharacters) {
    EXPECT_EQ(characterCount(text(NanoIDAlphabet::symbols)), 33);
    // 33 characters in 35 bytes means two symbols take two bytes each in UTF-8.
    EXPECT_EQ(text(NanoIDAlphabet::symbols).size(), 35u);
    EXPECT_EQ(characterCount(text(NanoIDAlphabet::all)), 95);
    const NanoID symbols({NanoIDAlphabet::symbols}, 4);
    bool sawMultiByte = false;
    for (int i = 0; i < 400; ++i) {
        const auto id = symbols.make();
        ASSERT_EQ(characterCount(id), 4);
        // A byte size above 4 for a 4-character id shows that a multi-byte symbol was drawn.
        sawMultiByte = sawMultiByte || id.size() > 4;
    }
    EXPECT_TRUE(sawMultiByte); // "§" or "±" in 400 draws of 4 is practically certain
}

TEST(NanoID, RandomSizeFollowsTheLimit) {
    // characters() splits by character, so multi-byte entries are compared whole against the
    // allowed set.
    const auto all = characters(text(NanoIDAlphabet::all));
    const std::set<std::string> allowed(all.begin(), all.end());
    EXPECT_EQ(characterCount(NanoID::newOfRandomSize(5)), 5);
    EXPECT_EQ(NanoID::newOfRandomSize(0), "");
    std::set<std::int64_t> lengths;
    for (int i = 0; i < 300; ++i) {
        // A limit of 10 or less gives exactly that many characters. Above 10, the length falls
        // between 10 and limit - 1, so 11 can only give 10.
        EXPECT_EQ(characterCount(NanoID::newOfRandomSize(10)), 10);
        EXPECT_EQ(characterCount(NanoID::newOfRandomSize(11)), 10);
        const auto id = NanoID::newOfRandomSize(20);
        lengths.insert(characterCount(id));
        for (const auto& c : characters(id)) {
            EXPECT_TRUE(allowed.contains(c)) << c;
        }
    }
    // With a limit of 20, 300 draws are expected to reach both ends of 10 to 19.
    EXPECT_EQ(*lengths.begin(), 10);
    EXPECT_EQ(*lengths.rbegin(), 19);
}

TEST(NanoIDDeathTest, BrokenPreconditionsStop) {
    // Each death must print a message containing the given word.
    EXPECT_DEATH(NanoID({}, 3).make(), "characters");
    EXPECT_DEATH(NanoID::new_(-1), "size");
}

} // namespace
} // namespace kelvara
