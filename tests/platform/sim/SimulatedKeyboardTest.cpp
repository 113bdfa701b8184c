/*
 * Drives the shared SimulatedKeyboard and checks where its events go. They reach global monitors,
 * or, once the application is made active, pass through local monitors to the application handler;
 * a combination registered with SimulatedHotKeySystem goes to the hot-key dispatcher instead. The
 * fixture installs one global monitor, one local monitor and an application handler, all of which
 * record every event. On teardown it removes them, reinstalls key-equivalent handling and restores
 * the saved active state. Further tests cover the hot-key handler chain, combinations held by
 * another application, and how virtual time moves while a scripted console line holds a key.
 */
#include "platform/sim/SimulatedKeyboard.hpp"

#include "platform/appkit/ResponderChain.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/keyboard/HotKeyEventDispatcher.hpp"
#include "platform/runtime/DispatchQueue.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"
#include "tests/platform/sim/ScriptedConsole.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace kb = platform::keyboard;
namespace in = platform::input;
using kb::LayoutKey;
using kb::ModifierKey;
using platform::runtime::MainExecutor;
using platform::sim::SimulatedHotKeySystem;
using platform::sim::SimulatedKeyboard;

// One list per route an event can take, each filled in arrival order by the fixture's monitors.
struct Recorder {
    std::vector<in::InputEvent> global, local, application;
};

class SimulatedKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& monitors = in::EventMonitors::shared();
        // Saved so TearDown can restore the active state the shared monitors had, since some tests
        // switch it on.
        wasActive = monitors.isApplicationActive();
        tokens.push_back(monitors.addGlobalMonitor(
            in::eventMask::any, [this](const auto& e) { seen.global.push_back(e); }));
        tokens.push_back(monitors.addLocalMonitor(in::eventMask::any, [this](const auto& e) {
            seen.local.push_back(e);
            // Returning the event unchanged lets it continue on to the application handler.
            return std::optional(e);
        }));
        monitors.setApplicationHandler([this](const auto& e) { seen.application.push_back(e); });
    }
    void TearDown() override {
        auto& monitors = in::EventMonitors::shared();
        for (const auto token : tokens) {
            monitors.removeMonitor(token);
        }
        platform::appkit::installKeyEquivalentHandling();
        monitors.setApplicationActive(wasActive);
    }
    Recorder seen;
    std::vector<in::MonitorToken> tokens;
    bool wasActive = false;
    // Every test drives the one shared keyboard, so keys left held would carry into the next test;
    // tests release what they hold.
    SimulatedKeyboard& keyboard = SimulatedKeyboard::shared();
};

TEST_F(SimulatedKeyboardTest, ModifiersCarryTheirSideAndReachGlobalMonitors) {
    keyboard.modifierDown(ModifierKey::rightCommand);
    keyboard.modifierDown(ModifierKey::leftShift);
    // Expected value is the OR of the bits for right command and left shift. Releasing right
    // command below leaves 0x20002, so 0x100010 is the right command part.
    EXPECT_EQ(keyboard.modifierFlags(), 0x100000u | 0x10 | 0x20000 | 0x2);
    EXPECT_EQ(in::EventMonitors::shared().modifierFlags(), keyboard.modifierFlags());
    keyboard.modifierUp(ModifierKey::rightCommand);
    // Two presses and one release give three global events and no local ones.
    ASSERT_EQ(seen.global.size(), 3u);
    EXPECT_TRUE(seen.local.empty());
    EXPECT_EQ(seen.global[2].type, in::EventType::flagsChanged);
    EXPECT_EQ(seen.global[2].keyCode, 54);
    EXPECT_EQ(seen.global[2].modifierFlags, 0x20002u);
    // Timestamps increase from one event to the next.
    EXPECT_LT(seen.global[0].timestamp, seen.global[1].timestamp);
    // Releases the remaining key so the next test starts with no modifiers held.
    keyboard.modifierUp(ModifierKey::leftShift);
}

TEST_F(SimulatedKeyboardTest, FunctionKeysCarryTheFunctionFlag) {
    in::EventMonitors::shared().setApplicationActive(true);
    keyboard.press(LayoutKey::f2, {ModifierKey::leftControl});
    // press with one modifier produces four events, with the key down second.
    ASSERT_EQ(seen.local.size(), 4u);
    EXPECT_EQ(seen.local[1].type, in::EventType::keyDown);
    EXPECT_EQ(seen.local[1].keyCode, 120);
    // The key down carries 0x800000 on top of the left control bits, as the test requires of a
    // function key.
    EXPECT_EQ(seen.local[1].modifierFlags, 0x800000u | 0x40000 | 0x1);
    EXPECT_EQ(seen.application.size(), 4u);
    // With the application active, all four events reach the application and none go to global
    // monitors.
    EXPECT_TRUE(seen.global.empty());
}

TEST_F(SimulatedKeyboardTest, ALocalMonitorMaySwallowOrReplaceEvents) {
    auto& monitors = in::EventMonitors::shared();
    monitors.setApplicationActive(true);
    auto swallow = monitors.addLocalMonitor(
        in::eventMask::keyDown, [](const auto&) { return std::optional<in::InputEvent>(); });
    keyboard.keyDown(LayoutKey::a);
    EXPECT_TRUE(seen.application.empty());
    monitors.removeMonitor(swallow);
    // The replacing monitor is kept in tokens so TearDown removes it.
    tokens.push_back(monitors.addLocalMonitor(in::eventMask::keyDown, [](in::InputEvent e) {
        e.keyCode = 11;
        return std::optional(e);
    }));
    keyboard.keyDown(LayoutKey::a);
    ASSERT_EQ(seen.application.size(), 1u);
    // The application receives the event as the monitor rewrote it.
    EXPECT_EQ(seen.application[0].keyCode, 11);
}

TEST_F(SimulatedKeyboardTest, ARegisteredCombinationGoesToTheHotKeyServiceNotToApplications) {
    auto& system = SimulatedHotKeySystem::shared();
    auto& dispatcher = kb::HotKeyEventDispatcher::shared();
    std::vector<uint32_t> kinds;
    const auto handler =
        dispatcher.installEventHandler({{kb::eventClassKeyboard, kb::eventHotKeyPressed},
                                        {kb::eventClassKeyboard, kb::eventHotKeyReleased}},
                                       [&](kb::EventHandlerCallRef, const kb::HotKeyEvent& e) {
                                           kinds.push_back(e.kind);
                                           return kb::noErr;
                                       });
    kb::HotKeyRef ref;
    ASSERT_EQ(system.registerHotKey(120, 0x800200, {kb::fourCharCode("Test"), 7}, ref), kb::noErr);
    // The side and the function bit do not tell combinations apart.
    EXPECT_EQ(system.registerHotKey(120, 0x2200, {kb::fourCharCode("Test"), 8}, ref),
              kb::eventHotKeyExistsErr);
    // F2 with right shift matches the registered combination, so the hot-key handler sees pressed
    // then released, and only the modifier's own events reach global monitors.
    keyboard.press(LayoutKey::f2, {ModifierKey::rightShift});
    EXPECT_EQ(kinds, (std::vector<uint32_t>{kb::eventHotKeyPressed, kb::eventHotKeyReleased}));
    ASSERT_EQ(seen.global.size(), 2u) << "only the two flags changes";
    // Without Shift the press matches nothing registered, so no hot-key event fires and the global
    // monitor gets the press's two events.
    keyboard.press(LayoutKey::f2);
    EXPECT_EQ(kinds.size(), 2u) << "F2 without Shift is another combination";
    EXPECT_EQ(seen.global.size(), 4u);
    // Both registrations are undone so the shared hot-key system and dispatcher carry nothing into
    // later tests.
    EXPECT_EQ(system.unregisterHotKey(ref), kb::noErr);
    EXPECT_EQ(dispatcher.removeEventHandler(handler), kb::noErr);
}

TEST_F(SimulatedKeyboardTest, HandlersPassEventsOnToEarlierHandlers) {
    auto& dispatcher = kb::HotKeyEventDispatcher::shared();
    // Cleared first because the dispatcher is shared and passedOnEvents is checked below.
    dispatcher.forgetPassedOnEvents();
    std::vector<int> order;
    const auto first =
        dispatcher.installEventHandler({{kb::eventClassKeyboard, kb::eventHotKeyPressed}},
                                       [&](kb::EventHandlerCallRef, const kb::HotKeyEvent&) {
                                           order.push_back(1);
                                           return kb::eventNotHandledErr;
                                       });
    // Installed last, this handler runs first and hands the event to the earlier handler through
    // callNextEventHandler.
    const auto second =
        dispatcher.installEventHandler({{kb::eventClassKeyboard, kb::eventHotKeyPressed}},
                                       [&](kb::EventHandlerCallRef next, const kb::HotKeyEvent& e) {
                                           order.push_back(2);
                                           return dispatcher.callNextEventHandler(next, e);
                                       });
    const kb::HotKeyEvent event{kb::eventClassKeyboard, kb::eventHotKeyPressed, {}};
    // The first handler's eventNotHandledErr comes back through the second handler as the result
    // of dispatch.
    EXPECT_EQ(dispatcher.dispatch(event), kb::eventNotHandledErr);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_TRUE(dispatcher.passedOnEvents().empty()) << "the first handler ended the chain";
    EXPECT_EQ(dispatcher.removeEventHandler(second), kb::noErr);
    EXPECT_EQ(dispatcher.removeEventHandler(first), kb::noErr);
}

TEST_F(SimulatedKeyboardTest, ACombinationHeldByAnotherApplicationIsRefusedUntilReleased) {
    auto& system = SimulatedHotKeySystem::shared();
    // Marks key code 122 with no modifiers as taken by another application.
    system.holdForOtherApplication(122, 0);
    kb::HotKeyRef ref;
    // Registering with 0x800000 is refused as the same combination, in line with the function bit
    // not telling combinations apart.
    EXPECT_EQ(system.registerHotKey(122, 0x800000, {1, 0}, ref), kb::eventHotKeyExistsErr);
    system.releaseForOtherApplication(122, 0);
    EXPECT_EQ(system.registerHotKey(122, 0x800000, {1, 0}, ref), kb::noErr);
    EXPECT_EQ(system.unregisterHotKey(ref), kb::noErr);
    // A second unregister of the same ref reports it as invalid.
    EXPECT_EQ(system.unregisterHotKey(ref), kb::eventHotKeyInvalidErr);
}

// While a key is held the run loop moves time as during a `wait`: never while a dispatch queue
// is at work, so what that work schedules lands at the time it was scheduled from.
TEST(SimulatedKeyboardHold, TimePassesDuringAHoldAsDuringAWait) {
    using namespace std::chrono_literals;
    auto& executor = MainExecutor::shared();
    for (const char* line : {"wait 100", "press f2 hold=100"}) {
        // A fresh one-thread queue and a fresh console for each line, so the two runs share only
        // the main executor.
        platform::runtime::DispatchQueue queue("slow", 1);
        uint64_t started = 0;
        std::optional<uint64_t> landedMs;
        ScriptedConsole scripted;
        scripted.console.addCommand("work", "work: starts slow work on a queue", [&](const auto&) {
            // now() is divided by 1,000,000 below to give landedMs in milliseconds.
            started = executor.now();
            queue.async([&] {
                std::this_thread::sleep_for(50ms); // real time, while the line runs
                // The 10 ms timer is scheduled from inside the queue's work. landed reads 10 only
                // if virtual time stood still through the 50 ms of real sleep.
                executor.scheduleAfter(10ms,
                                       [&] { landedMs = (executor.now() - started) / 1'000'000; });
            });
            return std::string();
        });
        scripted.console.addCommand(
            "landed", "landed: when the work's timer fired", [&](const auto&) {
                return landedMs ? std::to_string(*landedMs) : std::string("not yet");
            });
        // A plain wait and a held key must both give the same 10 ms.
        EXPECT_EQ(scripted.run(std::string("work\n") + line + "\nlanded\n"), "10\n") << line;
    }
}

} // namespace
