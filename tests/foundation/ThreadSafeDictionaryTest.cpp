/*
 * Tests a dictionary meant for use from several threads. The calls covered are set, get and
 * remove, modify with a closure over an optional value, walking by position, iteration with
 * standard algorithms, abort on a stale position, and concurrent updates. Each test builds its own
 * dictionary.
 */
#include "foundation/ThreadSafeDictionary.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace kelvara {
namespace {

// Setting nullopt removes the key, and removing a missing key changes nothing, so the count stays
// 1.
TEST(ThreadSafeDictionary, ReadsItsOwnWrites) {
    ThreadSafeDictionary<std::string, int> dictionary({{"a", 1}});
    EXPECT_EQ(dictionary.get("a"), 1);
    dictionary.set("b", 2);
    EXPECT_EQ(dictionary.get("b"), 2);
    dictionary.set("a", std::nullopt);
    EXPECT_EQ(dictionary.get("a"), std::nullopt);
    dictionary.removeValue("missing");
    EXPECT_EQ(dictionary.count(), 1u);
    dictionary.removeValue("b");
    EXPECT_TRUE(dictionary.isEmpty());
    dictionary.set("c", 3);
    dictionary.removeAll();
    EXPECT_EQ(dictionary.get("c"), std::nullopt);
    EXPECT_EQ(dictionary.count(), 0u);
}

// modify gives the closure the current value as an optional, empty when the key is absent.
// Resetting it removes the key, so the dictionary() snapshot comes back empty.
TEST(ThreadSafeDictionary, ModifyCanSetAndClear) {
    ThreadSafeDictionary<std::string, int> dictionary;
    dictionary.modify("n", [](std::optional<int>& value) { value = value.value_or(0) + 1; });
    EXPECT_EQ(dictionary.get("n"), 1);
    dictionary.modify("n", [](std::optional<int>& value) { value.reset(); });
    EXPECT_EQ(dictionary.get("n"), std::nullopt);
    EXPECT_TRUE(dictionary.dictionary().empty());
}

using Dictionary = ThreadSafeDictionary<std::string, int>;
using Pairs = std::map<std::string, int>;

// The walk goes from startIndex via indexAfter until endIndex. emplace fails on a key seen twice,
// and the step count must equal count(). An empty dictionary has equal start and end positions.
TEST(ThreadSafeDictionary, PositionsWalkEveryElementOnce) {
    Dictionary dictionary;
    EXPECT_EQ(dictionary.startIndex(), dictionary.endIndex());
    Pairs expected;
    for (int i = 0; i < 50; ++i) { // enough keys to share buckets and leave some empty
        dictionary.set("key" + std::to_string(i), i);
        expected["key" + std::to_string(i)] = i;
    }
    Pairs walked;
    size_t steps = 0;
    for (auto at = dictionary.startIndex(); at != dictionary.endIndex();
         at = dictionary.indexAfter(at)) {
        const auto element = dictionary.element(at);
        EXPECT_TRUE(walked.emplace(element.key, element.value).second) << element.key;
        ++steps;
    }
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(steps, dictionary.count());
}

// Elements bind as key and value pairs, and begin and end work with std::distance and
// std::count_if.
TEST(ThreadSafeDictionary, IteratesAsPairsAndWorksWithAlgorithms) {
    Dictionary dictionary({{"a", 1}, {"b", 2}, {"c", 3}});
    Pairs seen;
    for (const auto& [key, value] : dictionary) {
        seen[key] = value;
    }
    EXPECT_EQ(seen, (Pairs{{"a", 1}, {"b", 2}, {"c", 3}}));
    EXPECT_EQ(std::distance(dictionary.begin(), dictionary.end()), 3);
    EXPECT_EQ(std::count_if(dictionary.begin(), dictionary.end(),
                            [](const auto& element) { return element.value > 1; }),
              2);
    dictionary.removeAll();
    EXPECT_EQ(dictionary.begin(), dictionary.end());
}

// A position taken before removeAll, or one step past endIndex, aborts with "no element at this
// position".
TEST(ThreadSafeDictionaryDeathTest, AStalePositionBeyondTheContentStops) {
    Dictionary dictionary({{"a", 1}});
    const auto position = dictionary.startIndex();
    EXPECT_EQ(dictionary.element(position), (Dictionary::Element{"a", 1}));
    dictionary.removeAll();
    EXPECT_DEATH(dictionary.element(position), "no element at this position");
    EXPECT_DEATH(dictionary.indexAfter(dictionary.endIndex()), "no element at this position");
}

// 8 threads each run 5000 modify increments spread over keys 0 to 3, so the keys sum to 40000 only
// if no increment is lost. Each thread also writes and reads back its own key 100+t while taking
// snapshots. That leaves 4 shared plus 8 own keys, 12 in all.
TEST(ThreadSafeDictionary, ConcurrentIncrementsAreNotLost) {
    ThreadSafeDictionary<int, int> dictionary;
    constexpr int threads = 8, increments = 5000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < increments; ++i) {
                dictionary.modify(i % 4,
                                  [](std::optional<int>& value) { value = value.value_or(0) + 1; });
                dictionary.set(100 + t, i);
                ASSERT_EQ(dictionary.get(100 + t), i);
                (void)dictionary.dictionary();
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    int total = 0;
    for (int key = 0; key < 4; ++key) {
        total += dictionary.get(key).value_or(0);
    }
    EXPECT_EQ(total, threads * increments);
    EXPECT_EQ(dictionary.count(), 4u + threads);
}

} // namespace
} // namespace kelvara
