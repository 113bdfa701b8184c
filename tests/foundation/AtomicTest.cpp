/*
 * Tests the Atomic wrapper: copies refer to one shared cell, modify stores a change made before a
 * throw, and a reader on another thread never sees a torn 64-bit value.
 */
#include "foundation/Atomic.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

TEST(Atomic, CopiesShareTheCell) {
    kelvara::Atomic<bool> flag(false);
    auto copy = flag;
    // Assigning through the copy changes the original.
    copy = true;
    EXPECT_TRUE(flag);
}

TEST(Atomic, InPlaceChangeIsStoredEvenWhenItThrows) {
    kelvara::Atomic<int> count(1);
    count.modify([](int& v) { v += 1; });
    EXPECT_EQ(count.load(), 2);
    EXPECT_THROW(count.modify([](int& v) {
        v = 10;
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(count.load(), 10);
}

TEST(Atomic, ReaderOnAnotherThreadSeesOnlyWrittenValues) {
    kelvara::Atomic<int64_t> cell(0);
    std::atomic<bool> bad{false};
    std::thread reader([&] {
        for (int i = 0; i < 100000; ++i) {
            int64_t v = cell;
            // 0 and -1 differ in every bit, so a torn read would show up as some other value.
            if (v != 0 && v != -1)
                bad = true;
        }
    });
    for (int i = 0; i < 100000; ++i)
        cell = (i % 2) ? 0 : -1;
    reader.join();
    EXPECT_FALSE(bad);
}

} // namespace
