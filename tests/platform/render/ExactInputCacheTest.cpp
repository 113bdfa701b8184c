/*
 * Tests a cache that finds a value only when both its int key and a predicate run over the byte
 * input kept with the entry agree, and that evicts least recently used entries to stay within a
 * count and a byte budget. Each insert takes a key, the input bytes, the value and a byte size;
 * find also counts as a use, and the newest entry is kept even when it alone exceeds the budget.
 */
#include "platform/render/ExactInputCache.hpp"

#include <gtest/gtest.h>
#include <string>

namespace platform::render {
namespace {

using Cache = ExactInputCache<int, std::string>;

// Compares the kept bytes with the given ones for exact equality, so any differing byte or length
// is a miss, and find answers null.
const std::string* lookup(Cache& cache, int key, std::vector<uint8_t> input) {
    return cache.find(key, [&](const std::vector<uint8_t>& kept) { return kept == input; });
}

TEST(ExactInputCache, AValueIsFoundOnlyByItsKeyAndItsExactInput) {
    Cache cache(100, 4);
    cache.insert(1, {1, 2, 3}, "one", 10);
    const auto* found = lookup(cache, 1, {1, 2, 3});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, "one");
    EXPECT_EQ(lookup(cache, 2, {1, 2, 3}), nullptr) << "another key";
    EXPECT_EQ(lookup(cache, 1, {1, 2, 4}), nullptr) << "another input";
}

TEST(ExactInputCache, TheLeastRecentlyUsedGoFirstAndTheNewestAlwaysStays) {
    Cache cache(100, 3);
    cache.insert(1, {}, "one", 10);
    cache.insert(2, {}, "two", 10);
    cache.insert(3, {}, "three", 10);
    ASSERT_NE(lookup(cache, 1, {}), nullptr); // used again: now the most recent
    // The count limit is 3, so this fourth insert evicts one entry; key 1 was just found, which
    // leaves key 2 as the least recently used.
    cache.insert(4, {}, "four", 10);
    EXPECT_EQ(cache.entryCount(), 3u);
    EXPECT_EQ(lookup(cache, 2, {}), nullptr) << "the least recently used";
    EXPECT_NE(lookup(cache, 1, {}), nullptr);

    cache.insert(5, {}, "five", 95); // past the byte budget with any other entry
    // Budget 100: the entries kept so far add 10 bytes each, and 95 plus any one of them already
    // passes 100, so all older entries go.
    EXPECT_EQ(cache.entryCount(), 1u);
    EXPECT_EQ(cache.byteCount(), 95u);
    cache.insert(6, {}, "six", 150); // alone past the budget, and still kept
    EXPECT_EQ(cache.entryCount(), 1u);
    EXPECT_EQ(cache.byteCount(), 150u);
    EXPECT_NE(lookup(cache, 6, {}), nullptr);
}

} // namespace
} // namespace platform::render
