#include "platform/defaults/DebouncedWriter.hpp"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using platform::defaults::DebouncedWriter;
using Clock = DebouncedWriter::Clock;
using namespace std::chrono_literals;

namespace {

// The writer's thread saves in its own time: a test waits for it however long a busy machine
// takes, and only a writer that never saves ends the wait (false).
bool waitFor(const std::function<bool()>& done) {
    const auto giveUp = Clock::now() + 20s;
    while (!done()) {
        if (Clock::now() >= giveUp) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Changes that come closer together than the quiet time cost one save. A loaded machine may
// hold the test between two changes for longer than that, and the writer may then save there:
// each such pause is counted, so that only saves the burst itself does not explain fail.
TEST(DebouncedWriter, ABurstOfChangesCostsOneSave) {
    constexpr auto quiet = 50ms;
    std::atomic<int> saves{0};
    DebouncedWriter writer([&] { ++saves; }, quiet, 1h);
    int pauses = 0;
    auto previous = Clock::now();
    writer.changed();
    for (int i = 1; i < 1000; ++i) {
        const auto start = Clock::now();
        writer.changed();
        // The time between this change and the one before is at most this.
        pauses += Clock::now() - previous >= quiet;
        previous = start;
    }
    ASSERT_TRUE(waitFor([&] { return saves > 0; }));
    std::this_thread::sleep_for(3 * quiet); // room for a save too many
    EXPECT_LE(saves, 1 + pauses);
}

// The writer goes on after a save: each later change is saved in turn.
TEST(DebouncedWriter, AChangeAfterASaveIsSavedAgain) {
    std::atomic<int> saves{0};
    DebouncedWriter writer([&] { ++saves; }, 1ms, 1h);
    for (int change = 1; change <= 3; ++change) {
        writer.changed();
        // Never more: each save takes its change.
        ASSERT_TRUE(waitFor([&] { return saves == change; })) << "change " << change;
    }
}

// Changes that never pause for the quiet time (an hour here) are still saved, at the longest.
TEST(DebouncedWriter, ABurstThatDoesNotPauseIsStillSaved) {
    std::atomic<int> saves{0};
    DebouncedWriter writer([&] { ++saves; }, 1h, 100ms);
    EXPECT_TRUE(waitFor([&] {
        writer.changed();
        return saves > 0;
    }));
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
