/*
 * Checks the named Cache, which can be count-limited, and the Memoizer with its MemoizationCache.
 * A cache entry is a box. Eviction, replacement, removal by nullopt and clear all hand the leaving
 * box to the delegate. fetch calls its closure only when there is no filled box, and in locked
 * form it stores an empty box first and fills it afterwards. The Memoizer checks key entries by
 * the subject's value together with a member pointer, which is why Text and its std::hash
 * specialisation compare and hash by value only.
 */
#include "foundation/Cache.hpp"

#include "foundation/Memoizer.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kelvara {
namespace {

using IntCache = Cache<std::string, int>;

// modify hands over the stored optional by reference, so += changes the entry in place; setting
// nullopt removes the key.
TEST(Cache, StoresReadsAndRemoves) {
    IntCache cache("test");
    EXPECT_EQ(cache.get("a"), std::nullopt);
    cache.set("a", 1);
    EXPECT_EQ(cache.get("a"), 1);
    cache.modify("a", [](std::optional<int>& value) { *value += 4; });
    EXPECT_EQ(cache.get("a"), 5);
    cache.set("a", std::nullopt);
    EXPECT_EQ(cache.get("a"), std::nullopt);
    cache.set("b", 2);
    cache.clear();
    EXPECT_EQ(cache.get("b"), std::nullopt);
    EXPECT_EQ(cache.name(), "test");
}

// With a limit of 2, adding c drops the oldest entry, a. Lowering the limit to 1 then drops b and
// keeps c.
TEST(Cache, CountLimitEvictsTheOldestEntries) {
    IntCache cache("limited", 2);
    cache.set("a", 1);
    cache.set("b", 2);
    cache.set("c", 3);
    EXPECT_EQ(cache.get("a"), std::nullopt);
    EXPECT_EQ(cache.get("b"), 2);
    EXPECT_EQ(cache.get("c"), 3);
    cache.setCountLimit(1);
    EXPECT_EQ(cache.get("b"), std::nullopt);
    EXPECT_EQ(cache.get("c"), 3);
}

// Records the values of the boxes it is told about, and reads the cache while being told.
class RecordingDelegate : public IntCache::Delegate {
public:
    // Boxes can be empty, so the value recorded is an optional; the probe read shows the cache can
    // be entered again during the callback.
    void willEvict(const IntCache& cache, const IntCache::Box& box) override {
        seen.push_back(box->val());
        cache.get("probe"); // the cache is usable from here
    }
    std::vector<std::optional<int>> seen;
};

// A box leaves on eviction (a's 1), on replacement (b's 2 before 20), on removal (c's 3) and on
// clear (b's 20). Removing a key that is absent reports nothing.
TEST(Cache, DelegateHearsOfEveryBoxThatLeaves) {
    IntCache cache("watched", 2);
    auto delegate = std::make_shared<RecordingDelegate>();
    cache.setDelegate(delegate);
    cache.set("a", 1);
    cache.set("b", 2);
    cache.set("c", 3); // evicts a
    EXPECT_EQ(delegate->seen, (std::vector<std::optional<int>>{1}));
    cache.set("b", 20); // replaces b's box
    cache.set("c", std::nullopt);
    EXPECT_EQ(delegate->seen, (std::vector<std::optional<int>>{1, 2, 3}));
    cache.clear();
    EXPECT_EQ(delegate->seen, (std::vector<std::optional<int>>{1, 2, 3, 20}));
    cache.set("missing", std::nullopt); // nothing left: nothing to tell
    EXPECT_EQ(delegate->seen.size(), 4u);
}

// With a limit of 1, c pushes out b (2), and the locked fetch's empty box for d pushes out c (3);
// filling that box prints no third line.
TEST(Cache, LoggingDelegatePrintsEachEviction) {
    IntCache cache("logged", 1);
    cache.set("a", 1);
    testing::internal::CaptureStdout();
    cache.set("b", 2); // no delegate yet: silent
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    cache.setDelegate(std::make_shared<IntCache::LoggingDelegate>());
    testing::internal::CaptureStdout();
    cache.set("c", 3);
    cache.fetch("d", true, [] { return 4; });
    const auto printed = testing::internal::GetCapturedStdout();
    // The description spells out the demangled Cache type with its full key and value types; only
    // its start and end are checked.
    const auto type = IntCache::typeDescription();
    EXPECT_TRUE(type.starts_with("Cache<std::")) << type;
    EXPECT_TRUE(type.ends_with("string<char, std::char_traits<char>, std::allocator<char> >, int>"))
        << type;
    // The entry a locked fetch stores first is an empty box; it is then filled.
    EXPECT_EQ(printed, "evicting 2 from " + type + "\nevicting 3 from " + type + "\n");
}

TEST(Cache, FailedCreateLeavesAnEmptyEntryThatIsComputedAgain) {
    // Runs for both fetch modes. The throwing closure leaves nothing readable, so the next fetch
    // calls again and stores 2, and the third fetch returns that 2 without a call.
    for (const bool lock : {false, true}) {
        IntCache cache("failing");
        int calls = 0;
        EXPECT_THROW(cache.fetch("k", lock,
                                 [&]() -> int {
                                     ++calls;
                                     throw std::runtime_error("no");
                                 }),
                     std::runtime_error);
        EXPECT_EQ(cache.get("k"), std::nullopt);
        EXPECT_EQ(cache.fetch("k", lock, [&] { return ++calls; }), 2);
        EXPECT_EQ(cache.fetch("k", lock, [&] { return ++calls; }), 2);
        EXPECT_EQ(calls, 2);
    }
}

// The latch releases all eight threads together, and the 20 ms sleep keeps the first caller inside
// the closure while the others arrive. Every result is 100, so only the first call's value was
// ever stored.
TEST(Cache, LockedFetchComputesOnceAcrossThreads) {
    IntCache cache("shared");
    std::atomic<int> calls = 0;
    constexpr int threads = 8;
    std::latch start(threads);
    std::vector<int> results(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            start.arrive_and_wait();
            results[static_cast<size_t>(i)] = cache.fetch("key", true, [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return 100 + calls.fetch_add(1);
            });
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    // The callers that waited return the value the first one stored.
    EXPECT_EQ(calls.load(), 1);
    for (const int result : results) {
        EXPECT_EQ(result, 100);
    }
}

// Four threads mix locked and unlocked fetches (even and odd i) over 120 keys with a limit of 50,
// removing a key every tenth step. Each value must still equal its key read as a number.
TEST(Cache, ManyKeysFromManyThreads) {
    IntCache cache("busy", 50);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const auto key = std::to_string((i * 7 + t) % 120);
                const int value = cache.fetch(key, i % 2 == 0, [&] { return std::stoi(key); });
                ASSERT_EQ(value, std::stoi(key));
                if (i % 10 == 0) {
                    cache.set(key, std::nullopt);
                }
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
}

TEST(Cache, WithLockHoldsTheCacheLock) {
    IntCache cache("locking");
    // Inside withLock(true), the same thread can take the lock again, so try_lock succeeds and the
    // closure returns 1.
    EXPECT_EQ(cache.withLock(true, [&] { return cache.lock().try_lock() ? 1 : 0; }), 1);
    cache.lock().unlock(); // the recursive lock was taken once more inside
    EXPECT_EQ(cache.withLock(false, [] { return 7; }), 7);
}

// The memoized subject: equality and hashing use value only, so upper is ignored, and wordCounts
// counts each real call of words.
struct Text {
    std::string value;
    static inline int wordCounts = 0;
    std::string upper{};
    size_t words() const {
        ++wordCounts;
        // Words are the spaces plus one, or zero for empty text: "a b c" has 2 spaces and 3 words.
        return value.empty() ? 0
                             : static_cast<size_t>(std::count(value.begin(), value.end(), ' ')) + 1;
    }
    size_t length() const { return value.size(); }
    bool operator==(const Text& other) const { return value == other.value; }
};

} // namespace
} // namespace kelvara

template <>
struct std::hash<kelvara::Text> {
    // Hashes value alone, so it agrees with operator== and equal subjects land on one key.
    size_t operator()(const kelvara::Text& text) const {
        return std::hash<std::string>{}(text.value);
    }
};

namespace kelvara {
namespace {

// Equal subjects share an entry, so words runs once for "a b c" and once more for "a b". length
// and the data member upper are each keyed by their own member pointer.
TEST(Memoizer, EqualSubjectsShareEntriesAndMembersAreSeparate) {
    sharedMemoizationCache()->clear(); // nothing of an earlier run of this test is remembered
    Text::wordCounts = 0;
    EXPECT_EQ(memoized(Text{"a b c"})[&Text::words], 3u);
    EXPECT_EQ(memoized(Text{"a b c"})[&Text::words], 3u);
    EXPECT_EQ(Text::wordCounts, 1);
    EXPECT_EQ(memoized(Text{"a b"})[&Text::words], 2u);
    EXPECT_EQ(Text::wordCounts, 2);
    EXPECT_EQ(memoized(Text{"a b c"})[&Text::length], 5u);
    EXPECT_EQ(memoized(Text{"a b c", "X"})[&Text::upper], "X");
}

// With a limit of 1, the calls compute (count 1), hit, compute second's entry and evict first's
// (count 2), then compute first's again (count 3).
TEST(Memoizer, EvictedEntriesAreComputedAgain) {
    Text::wordCounts = 0;
    const auto cache = std::make_shared<MemoizationCache>("one", 1);
    const Memoizer<Text> first(Text{"x y"}, cache), second(Text{"z"}, cache);
    first[&Text::words];
    first[&Text::words];
    second[&Text::words]; // evicts the first entry
    first[&Text::words];
    EXPECT_EQ(Text::wordCounts, 3);
}

// With a null cache, each lookup calls the member directly and prints nothing.
TEST(Memoizer, WithoutACacheComputesEveryTimeSilently) {
    Text::wordCounts = 0;
    const Memoizer<Text> plain(Text{"x"}, nullptr);
    testing::internal::CaptureStdout();
    plain[&Text::words];
    plain[&Text::words];
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Text::wordCounts, 2);
}

TEST(Memoizer, AValueOfTheWrongTypeIsReportedAndComputedDirectly) {
    const auto cache = std::make_shared<MemoizationCache>("mixed");
    const Text subject{"p q"};
    size_t (Text::*member)() const = &Text::words;
    // Stores a string under the exact key the memoizer uses for words: the subject plus the member
    // pointer hashed bytewise. The type check fails, a warning is printed, and words is computed
    // directly, giving 2 for "p q".
    cache->set({AnyHashable(subject), AnyHashable(member, BytewiseHash{})},
               std::any(std::string("no")));
    testing::internal::CaptureStdout();
    EXPECT_EQ(Memoizer<Text>(subject, cache)[&Text::words], 2u);
    const auto printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Quillet Warning: cache return value did not match expected type ", 0),
              0u);
    EXPECT_NE(printed.find(" … this indicates a bug in Quillet or NSCache\n"), std::string::npos);
}

} // namespace
} // namespace kelvara
