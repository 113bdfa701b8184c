/*
 * Tests small helpers: isPreview, time differences on the executor's clock, the indexed collection
 * adapter, and Formatting's equality and hash. isPreview reads an environment variable once and
 * keeps that answer for the process, so each parameter case runs in a process of its own. indexed
 * pairs each element with the position the base collection itself uses. Slice checks this with a
 * base whose positions start at 3.
 */
#include "foundation/Formatting.hpp"
#include "foundation/IndexedCollection.hpp"
#include "foundation/Preview.hpp"
#include "foundation/TimeDifference.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "tests/support/OwnProcess.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct PreviewCase {
    const char* value; // null: unset
    bool preview;
};

class IsPreview : public ::testing::TestWithParam<PreviewCase> {};

// The first read stays for the rest of the process: each case reads in a process of its own.
TEST_P(IsPreview, OnlyTheValueOneCountsAndTheFirstReadStays) {
    testsupport::inProcessOfItsOwn([] {
        // Set or clear the variable before the first read in this fresh process.
        if (GetParam().value) {
            setenv("XCODE_RUNNING_FOR_PREVIEWS", GetParam().value, 1);
        } else {
            unsetenv("XCODE_RUNNING_FOR_PREVIEWS");
        }
        EXPECT_EQ(kelvara::isPreview(), GetParam().preview);
        // Flip the variable to the opposite answer; the second read must still return the first
        // one.
        setenv("XCODE_RUNNING_FOR_PREVIEWS", GetParam().preview ? "0" : "1", 1);
        EXPECT_EQ(kelvara::isPreview(), GetParam().preview);
    });
}

// Only the exact value "1" counts; "true", "0", empty and unset all read as false.
INSTANTIATE_TEST_SUITE_P(Values, IsPreview,
                         ::testing::Values(PreviewCase{"1", true}, PreviewCase{"true", false},
                                           PreviewCase{"0", false}, PreviewCase{"", false},
                                           PreviewCase{nullptr, false}));

TEST(TimeDifference, MeasuresOnTheExecutorsWallClock) {
    const auto moment = kelvara::dateNow();
    // Advancing the driver moves the clock dateNow reads, so the differences are exactly 5 and -5
    // seconds.
    platform::runtime::ExecutorDriver::shared().advance(5s);
    EXPECT_DOUBLE_EQ(kelvara::timeSince(moment), 5.0);
    EXPECT_DOUBLE_EQ(kelvara::timeUntil(moment), -5.0);
}

// A slice that keeps the positions of its source.
struct Slice {
    std::vector<std::string> source;
    size_t from, to;
    // Positions run from from to to, and operator[] takes a base position rather than an offset
    // into the slice.
    size_t startIndex() const { return from; }
    size_t endIndex() const { return to; }
    const std::string& operator[](std::ptrdiff_t i) const { return source[static_cast<size_t>(i)]; }
};

TEST(IndexedCollection, PairsElementsWithTheBasesOwnPositions) {
    std::vector<std::pair<std::ptrdiff_t, std::string>> seen;
    for (const auto& [index, element] : kelvara::indexed(std::vector<std::string>{"a", "b", "c"})) {
        seen.emplace_back(index, element);
    }
    EXPECT_EQ(seen, (decltype(seen){{0, "a"}, {1, "b"}, {2, "c"}}));

    auto slice = kelvara::indexed(Slice{{"a", "b", "c", "d", "e", "f"}, 3, 6});
    EXPECT_EQ(slice.count(), 3);
    EXPECT_EQ((*slice.begin()).index, 3);
    // Subscript 4 is a base position, so it reads the source's fifth element, "e".
    EXPECT_EQ(slice[4].element, "e");
    // From position 3, an offset of 5 would pass the limit 6 and gives nothing. An offset of 2
    // gives 5.
    EXPECT_EQ(slice.index(3, 5, 6), std::nullopt);
    EXPECT_EQ(slice.index(3, 2, 6), 5);

    auto empty = kelvara::indexed(std::vector<int>{});
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(empty.begin() == empty.end());
}

TEST(Formatting, EqualityAndHashCoverBothFields) {
    // The two {2, 0} values collapse into one element, and swapping the fields gives an unequal
    // value.
    std::unordered_set<kelvara::Formatting> set{{2, 0}, {2, 0}, {2, 3}};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_NE((kelvara::Formatting{1, 2}), (kelvara::Formatting{2, 1}));
}

} // namespace
