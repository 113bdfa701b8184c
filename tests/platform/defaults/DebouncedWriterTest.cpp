#include "platform/defaults/DebouncedWriter.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using platform::defaults::DebouncedWriter;
using namespace std::chrono_literals;

namespace {

bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

TEST(DebouncedWriter, ABurstOfChangesCostsOneSave) {
    std::atomic<int> saves{0};
    DebouncedWriter writer([&] { ++saves; }, 50ms, 10s);
    for (int i = 0; i < 1000; ++i) {
        writer.changed();
    }
    ASSERT_TRUE(waitFor([&] { return saves > 0; }));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(saves, 1);
    writer.changed(); // a later burst saves again
    ASSERT_TRUE(waitFor([&] { return saves > 1; }));
    EXPECT_EQ(saves, 2);
}

TEST(DebouncedWriter, ABurstThatDoesNotPauseIsStillSaved) {
    std::atomic<int> saves{0};
    DebouncedWriter writer([&] { ++saves; }, 10s, 100ms);
    const auto end = std::chrono::steady_clock::now() + 1s;
    while (saves == 0 && std::chrono::steady_clock::now() < end) {
        writer.changed();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(saves, 1);
}

TEST(DebouncedWriter, NothingChangedNothingSaved) {
    std::atomic<int> saves{0};
    {
        DebouncedWriter writer([&] { ++saves; }, 1ms, 1ms);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(saves, 0);
}

} // namespace
