#include "foundation/ThreadSafeDictionary.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kelvara {
namespace {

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

TEST(ThreadSafeDictionary, ModifyCanSetAndClear) {
    ThreadSafeDictionary<std::string, int> dictionary;
    dictionary.modify("n", [](std::optional<int>& value) { value = value.value_or(0) + 1; });
    EXPECT_EQ(dictionary.get("n"), 1);
    dictionary.modify("n", [](std::optional<int>& value) { value.reset(); });
    EXPECT_EQ(dictionary.get("n"), std::nullopt);
    EXPECT_TRUE(dictionary.dictionary().empty());
}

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
