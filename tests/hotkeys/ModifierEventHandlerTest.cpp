/*
 * Drives the double-tap detector for modifier keys with made-up flag words and timestamps, and
 * records every double tap it reports. Each event call moves the timestamp on by 0.01 seconds, so
 * no two events share one. ExecutorDriver advances the main queue's clock, which runs the clearing
 * each press schedules for the end of the 300 ms window.
 */
#include "hotkeys/tavrel/ModifierEventHandler.hpp"

#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

using platform::runtime::MainExecutor;

using platform::runtime::ExecutorDriver;
using tavrel::ModifierEventHandler;
using namespace std::chrono_literals;

// Each constant ORs two bits. A flag word holding more than one of these constants is treated as
// several modifiers pressed together, as the multi-modifier test shows.
constexpr uint64_t command = 0x100000 | 0x8, option = 0x80000 | 0x20, shift = 0x20000 | 0x2;

class ModifierEventHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        detector->doubleTapped = [this](uint64_t f) { taps.push_back(f); };
    }
    // The tap window's pending clearings run within the test.
    void TearDown() override { ExecutorDriver::shared().advance(1s); }
    void event(uint64_t flags) { detector->handleModifiersEvent(flags, time += 0.01); }

    std::shared_ptr<ModifierEventHandler> detector =
        ModifierEventHandler::make(300ms, ModifierEventHandler::mainQueue());
    std::vector<uint64_t> taps;
    double time = 0;
};

TEST_F(ModifierEventHandlerTest, SecondPressWithinTheWindowIsADoubleTap) {
    event(command);
    event(0);
    // 200 ms after the first press is within the 300 ms window, so the next press completes the
    // tap.
    ExecutorDriver::shared().advance(200ms);
    event(command);
    EXPECT_EQ(taps, (std::vector<uint64_t>{command}));
    event(0);
    event(command);
    EXPECT_EQ(taps.size(), 1u) << "the third press starts a new first tap";
    EXPECT_EQ(detector->tappingModifierFlags(), command);
}

TEST_F(ModifierEventHandlerTest, AClearingEmptiesAnyPendingTap) {
    event(command);
    ExecutorDriver::shared().advance(250ms);
    event(option);
    // At 310 ms the first press's 300 ms clearing falls due. It also drops the option press's
    // pending tap, so the second option press counts only as a first tap again.
    ExecutorDriver::shared().advance(60ms); // the command press's clearing runs
    event(option);
    EXPECT_TRUE(taps.empty());
}

TEST_F(ModifierEventHandlerTest, SeveralModifiersTogetherStartNoTap) {
    event(command);
    event(command | shift);
    event(command); // shift released: only ends the multi state
    EXPECT_TRUE(taps.empty());
    EXPECT_FALSE(detector->isTappingMultiModifiers());
    event(command);
    EXPECT_EQ(taps, (std::vector<uint64_t>{command}))
        << "the pending tap from the first press is still there";
}

TEST_F(ModifierEventHandlerTest, AnEventWithTheLastTimeStampIsIgnored) {
    detector->handleModifiersEvent(command, 1.0);
    detector->handleModifiersEvent(command, 1.0);
    EXPECT_TRUE(taps.empty());
    detector->handleModifiersEvent(0x800000 | 0x10000, 1.1); // fn and caps lock count as none
    detector->handleModifiersEvent(command, 1.2);
    EXPECT_EQ(taps.size(), 1u);
}

} // namespace
