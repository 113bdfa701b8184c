/*
 * Drives the shared HotKeyCenter through the simulated hotkey system, the simulated keyboard and a
 * virtual-time executor. It checks registration bits and ids, main-queue delivery, hold-to-repeat
 * timing, cancellation of repetition, forwarding and termination. The fixture builds hotkeys whose
 * handlers log the virtual milliseconds of each run, so timings compare as plain vectors. TearDown
 * hands back registrations and switches because every test shares the centre.
 */
#include "hotkeys/tavrel/HotKeyCenter.hpp"

#include "hotkeys/tavrel/KeyRepeatTiming.hpp"
#include "platform/keyboard/HotKeyEventDispatcher.hpp"
#include "platform/keyboard/KeyRepeatPreferences.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/Thread.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "tests/support/OwnProcess.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

namespace kb = platform::keyboard;
using kb::LayoutKey;
using kb::ModifierKey;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using tavrel::HotKey;
using tavrel::HotKeyCenter;
using tavrel::HotKeyPtr;
using tavrel::KeyCombo;
using namespace std::chrono_literals;

constexpr uint64_t shiftFlag = 0x20000, controlFlag = 0x40000;

class HotKeyCenterTest : public ::testing::Test {
protected:
    // The centre lives as long as the process: each test gives back what it registered and
    // switched.
    void TearDown() override {
        // Order matters: unregistering first cancels any pending repetition, then the switches
        // return to their defaults, and advancing one second lets any timer still queued run out
        // before the next test.
        centre.unregisterAll();
        centre.detectKeyHold = true;
        centre.addPressedEventType();
        driver.advance(1s);
    }

    // A hotkey whose handler records the virtual time of each run, in milliseconds.
    HotKeyPtr hotKey(const std::string& id, LayoutKey key, uint64_t flags = 0, bool keyHold = true,
                     HotKey::ActionQueue queue = HotKey::ActionQueue::main) {
        return HotKey::make(id, *KeyCombo::make(key, flags), queue, keyHold, [this, id](HotKey&) {
            // Each run must land on the main thread.
            EXPECT_TRUE(platform::runtime::isMainThread());
            // The executor clock counts nanoseconds, so dividing the gap from start by a million
            // gives whole milliseconds; a run 255.4 ms in is logged as 255.
            runs.push_back({id, static_cast<int64_t>((executor.now() - start) / 1'000'000)});
        });
    }
    // Collects the logged times of one identifier in run order, skipping the others; the result is
    // empty if it never ran.
    std::vector<int64_t> timesOf(const std::string& id) const {
        std::vector<int64_t> times;
        for (const auto& [who, ms] : runs) {
            if (who == id) {
                times.push_back(ms);
            }
        }
        return times;
    }

    MainExecutor& executor = MainExecutor::shared();

    ExecutorDriver& driver = ExecutorDriver::shared();
    HotKeyCenter& centre = HotKeyCenter::shared();
    platform::sim::SimulatedHotKeySystem& system = platform::sim::SimulatedHotKeySystem::shared();
    kb::HotKeyEventDispatcher& dispatcher = kb::HotKeyEventDispatcher::shared();
    platform::sim::SimulatedKeyboard& keyboard = platform::sim::SimulatedKeyboard::shared();
    // Taken when the fixture is built, so logged times are relative to the test's start.
    uint64_t start = MainExecutor::shared().now();
    std::vector<std::pair<std::string, int64_t>> runs;
};

TEST_F(HotKeyCenterTest, BrightnessCombinationsRegisterWithTheFunctionBit) {
    struct Expected {
        const char* id;
        LayoutKey key;
        uint64_t flags;
        uint32_t code;
        uint32_t bits;
    };
    const Expected table[] = {
        {"orbelle-brightness-down", LayoutKey::f1, 0, 122, 0x800000},
        {"orbelle-brightness-up", LayoutKey::f2, 0, 120, 0x800000},
        {"orbelle-brightness-shift-down", LayoutKey::f1, shiftFlag, 122, 0x800200},
        {"orbelle-brightness-shift-up", LayoutKey::f2, shiftFlag, 120, 0x800200},
    };
    // Each combination is tried without and with Control, eight registrations in all, cleared
    // after each round.
    for (uint64_t control : {uint64_t{0}, controlFlag}) {
        for (const auto& e : table) {
            auto key = hotKey(e.id, e.key, e.flags | control);
            ASSERT_TRUE(centre.register_(key)) << e.id;
            // Control adds 0x1000 to the expected system bits: Shift-F1 with Control is expected
            // as 0x800000 | 0x200 | 0x1000 = 0x801200 under code 122.
            const uint32_t bits = e.bits | (control ? 0x1000 : 0);
            auto registration = system.registrationFor(e.code, bits);
            ASSERT_TRUE(registration) << e.id;
            // The registration is tagged with the centre's signature and with the id the centre
            // handed the hotkey.
            EXPECT_EQ(registration->id.signature, kb::fourCharCode("Tavrel"));
            EXPECT_EQ(registration->id.id, key->hotKeyId);
        }
        centre.unregisterAll();
        EXPECT_TRUE(system.registrations().empty());
    }
}

TEST_F(HotKeyCenterTest, APressReachesTheHandlerOnTheMainQueue) {
    auto up = hotKey("up", LayoutKey::f2, 0, false);
    // keyHold is false here, so one press gives one run.
    ASSERT_TRUE(up->register_());
    keyboard.keyDown(LayoutKey::f2);
    EXPECT_TRUE(runs.empty()) << "the handler is queued, not called inside the event";
    driver.runUntilIdle();
    // Logged at 0 ms: running the queue until idle did not move the clock.
    EXPECT_EQ(timesOf("up"), (std::vector<int64_t>{0}));
    keyboard.keyUp(LayoutKey::f2);
    keyboard.press(LayoutKey::f2, {ModifierKey::leftShift});
    EXPECT_EQ(timesOf("up").size(), 1u) << "Shift-F2 is another combination";
}

TEST_F(HotKeyCenterTest, HoldingAKeyRepeatsAtTheKeyRepeatRateUntilReleased) {
    auto up = hotKey("up", LayoutKey::f2);
    ASSERT_TRUE(up->register_());
    keyboard.keyDown(LayoutKey::f2);
    // With the default timings the handler runs on the press, then 255 ms later, then every 30 ms;
    // 0, 255, 285 and 315 fit in 320 ms.
    driver.advance(320ms);
    EXPECT_EQ(timesOf("up"), (std::vector<int64_t>{0, 255, 285, 315}));
    keyboard.keyUp(LayoutKey::f2);
    driver.advance(1s);
    EXPECT_EQ(timesOf("up").size(), 4u);
    // After release no more runs come, and the centre reports no repetition.
    EXPECT_FALSE(centre.isRepeating());
}

TEST_F(HotKeyCenterTest, AShortPressRunsOnceAndNeverStartsRepeating) {
    auto up = hotKey("up", LayoutKey::f2);
    ASSERT_TRUE(up->register_());
    // Released after 100 ms, before the first repeat at 255 ms, so it runs only once.
    keyboard.press(LayoutKey::f2, {}, 100ms);
    driver.advance(1s);
    EXPECT_EQ(timesOf("up"), (std::vector<int64_t>{0}));
    // With hold detection off, even a one-second hold gives a single run.
    centre.detectKeyHold = false;
    keyboard.press(LayoutKey::f2, {}, 1s);
    driver.advance(1s);
    EXPECT_EQ(timesOf("up").size(), 2u);
}

// Presses that come and go while no time passes (a script without waits) each cancel the
// repetition the one before scheduled: the queued timers stay as many as one held key needs.
TEST_F(HotKeyCenterTest, PressesWhileNoTimePassesLeaveNoTimersBehind) {
    auto brighter = hotKey("brighter", LayoutKey::f6);
    auto darker = hotKey("darker", LayoutKey::f5);
    ASSERT_TRUE(brighter->register_());
    ASSERT_TRUE(darker->register_());
    driver.runUntilIdle();
    const size_t before = driver.pendingTimers();
    size_t most = 0; // queued while both keys are down
    for (int i = 0; i < 500; ++i) {
        keyboard.keyDown(LayoutKey::f6);
        keyboard.keyDown(LayoutKey::f5); // takes over the pending repetition
        // Sampled while both keys are down; the check below proves that at most one timer above
        // the baseline ever exists.
        most = std::max(most, driver.pendingTimers());
        keyboard.keyUp(LayoutKey::f5);
        keyboard.keyUp(LayoutKey::f6);
    }
    driver.runUntilIdle();
    EXPECT_EQ(most, before + 1);
    // The releases cancelled every repetition, so the count is back at the baseline, while each
    // key still ran once per press.
    EXPECT_EQ(driver.pendingTimers(), before);
    EXPECT_EQ(timesOf("brighter").size(), 500u);
    EXPECT_EQ(timesOf("darker").size(), 500u);
    centre.unregister(brighter);
    centre.unregister(darker);
}

TEST_F(HotKeyCenterTest, ASecondHeldKeyTakesOverTheRepetition) {
    auto up = hotKey("up", LayoutKey::f2);
    auto down = hotKey("down", LayoutKey::f1);
    ASSERT_TRUE(up->register_());
    ASSERT_TRUE(down->register_());
    keyboard.keyDown(LayoutKey::f2);
    driver.advance(300ms); // up: 0, 255, 285
    keyboard.keyDown(LayoutKey::f1);
    // up goes on until down's start, scheduled before up's tick at 525, replaces its timer.
    driver.advance(300ms);
    EXPECT_EQ(timesOf("up"),
              (std::vector<int64_t>{0, 255, 285, 315, 345, 375, 405, 435, 465, 495}));
    // down runs on its press at 300; its own repetition begins 255 ms later at 555 and ticks at
    // 585 within the 600 ms advanced.
    EXPECT_EQ(timesOf("down"), (std::vector<int64_t>{300, 555, 585}));
    // Releasing any hotkey stops the repetition.
    keyboard.keyUp(LayoutKey::f2);
    driver.advance(200ms);
    EXPECT_EQ(timesOf("down").size(), 3u);
}

TEST_F(HotKeyCenterTest, UnregisteringTheHeldHotkeyStopsItsRepetition) {
    auto up = hotKey("up", LayoutKey::f2);
    ASSERT_TRUE(up->register_());
    keyboard.keyDown(LayoutKey::f2);
    driver.advance(260ms);
    // Unregistering by identifier succeeds once; the second call finds nothing and returns false.
    EXPECT_TRUE(centre.unregisterIdentifier("up"));
    EXPECT_FALSE(centre.unregisterIdentifier("up"));
    driver.advance(100ms);
    // Unregistered at 260 ms, after the first repeat at 255, so the 285 tick never comes.
    EXPECT_EQ(timesOf("up"), (std::vector<int64_t>{0, 255}));
    EXPECT_FALSE(centre.isRepeating());
}

TEST_F(HotKeyCenterTest, ARefusedRegistrationLeavesTheIdentifierFree) {
    auto probe = hotKey("probe", LayoutKey::f3);
    ASSERT_TRUE(centre.register_(probe));
    // The probe's id plus one is what the next accepted registration should receive.
    const auto nextId = *probe->hotKeyId + 1;
    centre.unregister(probe);
    // The simulated system now refuses code 120 with the function bit, which is what F2 registers
    // as.
    system.holdForOtherApplication(120, 0x800000);
    auto up = hotKey("up", LayoutKey::f2);
    EXPECT_FALSE(centre.register_(up));
    // A refused attempt leaves no id on the hotkey and no entry under its identifier.
    EXPECT_FALSE(up->hotKeyId);
    EXPECT_FALSE(centre.hotKey("up"));
    system.releaseForOtherApplication(120, 0x800000);
    EXPECT_TRUE(centre.register_(up));
    EXPECT_EQ(up->hotKeyId, nextId) << "a refused attempt hands out no id";
    keyboard.press(LayoutKey::f2);
    EXPECT_EQ(timesOf("up").size(), 1u);
}

TEST_F(HotKeyCenterTest, IdentifiersAreUniqueAndIdsAreNeverReused) {
    auto first = hotKey("same", LayoutKey::f1);
    auto second = hotKey("same", LayoutKey::f2);
    ASSERT_TRUE(centre.register_(first));
    const auto firstId = *first->hotKeyId;
    // Same identifier with a different key is refused, and the first hotkey stays in place.
    EXPECT_FALSE(centre.register_(second));
    EXPECT_EQ(centre.hotKey("same"), first);
    centre.unregister(second); // never registered: nothing happens
    EXPECT_EQ(centre.hotKey("same"), first);
    centre.unregister(first);
    EXPECT_FALSE(first->hotKeyRef);
    ASSERT_TRUE(centre.register_(first));
    // Registering the same object again hands out a fresh id, one above its last.
    EXPECT_EQ(first->hotKeyId, firstId + 1);
}

TEST_F(HotKeyCenterTest, ModifiersThatDoNotFit32BitsAreRefusedWithoutAskingTheSystem) {
    // Decoding accepts a modifier value with bit 33 set; only registration refuses it.
    auto combo = KeyCombo::decode(
        {{"key", std::string("f3")}, {"modifiers", int64_t{1} << 33}, {"doubledModifiers", false}});
    auto key = HotKey::make("wide", combo, HotKey::ActionQueue::main, false, [](HotKey&) {});
    const auto calls = system.registerCallCount();
    EXPECT_FALSE(centre.register_(key));
    // The unchanged call count shows the refusal happens before the system is asked.
    EXPECT_EQ(system.registerCallCount(), calls);
    EXPECT_FALSE(centre.hotKey("wide"));
}

TEST_F(HotKeyCenterTest, TerminationUnregistersEveryHotkey) {
    auto up = hotKey("up", LayoutKey::f2);
    auto down = hotKey("down", LayoutKey::f1, controlFlag);
    ASSERT_TRUE(up->register_());
    ASSERT_TRUE(down->register_());
    // f2 is left held, so a repetition is pending when termination is posted.
    keyboard.keyDown(LayoutKey::f2);
    platform::notify::NotificationCenter::defaultCenter().post(
        HotKeyCenter::willTerminateNotification);
    // The checks follow straight after the post with no driving, so unregistering happens within
    // it.
    EXPECT_TRUE(system.registrations().empty());
    EXPECT_TRUE(centre.hotKeys().empty());
    EXPECT_FALSE(up->hotKeyRef);
    driver.advance(1s);
    EXPECT_EQ(timesOf("up").size(), 1u) << "the pending repetition was cancelled";
}

TEST_F(HotKeyCenterTest, ForwardNextEventPassesTheFollowingPressOn) {
    // The handler asks for the next press to be forwarded, so the first press is consumed and the
    // second passed on.
    auto up = HotKey::make("up", *KeyCombo::make(LayoutKey::f2, 0), HotKey::ActionQueue::main,
                           false, [](HotKey& self) { self.forwardNextEvent = true; });
    ASSERT_TRUE(up->register_());
    // Clears the dispatcher's record so the counts below start from zero.
    dispatcher.forgetPassedOnEvents();
    keyboard.press(LayoutKey::f2);
    EXPECT_TRUE(dispatcher.passedOnEvents().empty());
    keyboard.press(LayoutKey::f2);
    ASSERT_EQ(dispatcher.passedOnEvents().size(), 1u);
    EXPECT_EQ(dispatcher.passedOnEvents()[0].directObject->id, *up->hotKeyId);

    auto session =
        HotKey::make("now", *KeyCombo::make(LayoutKey::f3, 0), HotKey::ActionQueue::session, false,
                     [](HotKey& self) { self.forwardNextEvent = true; });
    ASSERT_TRUE(session->register_());
    // For a session-queue hotkey invoke runs the handler at once, so the flag it sets already
    // makes this press unhandled.
    EXPECT_EQ(session->invoke(), kb::eventNotHandledErr) << "session handlers affect their press";
}

TEST_F(HotKeyCenterTest, EventsOfAnotherSignatureArePassedOn) {
    auto up = hotKey("up", LayoutKey::f2);
    ASSERT_TRUE(up->register_());
    // Same id as a registered hotkey but another signature, so the dispatcher must not match it.
    const kb::HotKeyEvent foreign{kb::eventClassKeyboard, kb::eventHotKeyPressed,
                                  kb::EventHotKeyID{kb::fourCharCode("Othr"), *up->hotKeyId}};
    dispatcher.forgetPassedOnEvents();
    EXPECT_EQ(dispatcher.dispatch(foreign), kb::eventNotHandledErr);
    EXPECT_EQ(dispatcher.passedOnEvents().size(), 1u);
    driver.runUntilIdle();
    EXPECT_TRUE(runs.empty());
    const kb::HotKeyEvent withoutId{kb::eventClassKeyboard, kb::eventHotKeyPressed, {}};
    // An event without an id is answered with the parameter-not-found status.
    EXPECT_EQ(dispatcher.dispatch(withoutId), kb::eventParameterNotFoundErr);
}

TEST_F(HotKeyCenterTest, RemovingThePressedEventTypeSilencesPresses) {
    auto up = hotKey("up", LayoutKey::f2, 0, false);
    ASSERT_TRUE(up->register_());
    // With the pressed event type removed, presses reach no handler; adding it back restores
    // delivery.
    centre.removePressedEventType();
    keyboard.press(LayoutKey::f2);
    EXPECT_TRUE(runs.empty());
    centre.addPressedEventType();
    keyboard.press(LayoutKey::f2);
    EXPECT_EQ(runs.size(), 1u);
}

// Doubled hotkeys stay recorded for good (nothing takes them out of the record): the test is a
// process of its own.
TEST_F(HotKeyCenterTest, ADoubleTapInvokesDoubledHotkeysOfThatSideOnly) {
    testsupport::inProcessOfItsOwn([&] {
        // left is given in event flags. right is given in hotkey modifiers, which the conversion
        // maps to 0x100010. The two then differ only in the device bit, 0x8 against 0x10.
        auto left = HotKey::make("left", *KeyCombo::doubled(0x100008), HotKey::ActionQueue::session,
                                 false, [this](HotKey&) {
                                     runs.push_back({"left", 0});
                                 });
        auto right = HotKey::make("right", *KeyCombo::doubledWithHotKeyModifiers(0x10100),
                                  HotKey::ActionQueue::session, false, [this](HotKey&) {
                                      runs.push_back({"right", 0});
                                  });
        const auto calls = system.registerCallCount();
        ASSERT_TRUE(centre.register_(left));
        ASSERT_TRUE(centre.register_(right));
        EXPECT_EQ(system.registerCallCount(), calls) << "double taps are not the system's";
        // No id is handed out either.
        EXPECT_FALSE(left->hotKeyId);

        keyboard.tapModifier(ModifierKey::leftCommand);
        driver.advance(200ms);
        keyboard.tapModifier(ModifierKey::leftCommand);
        // Two taps 200 ms apart fall inside the window; the count is checked without driving
        // because session handlers run within the event.
        EXPECT_EQ(timesOf("left").size(), 1u);
        EXPECT_TRUE(timesOf("right").empty());

        driver.advance(1s);
        keyboard.tapModifier(ModifierKey::leftCommand);
        driver.advance(400ms);
        keyboard.tapModifier(ModifierKey::leftCommand);
        EXPECT_EQ(timesOf("left").size(), 1u) << "beyond the 300 ms window";
    });
}

} // namespace

namespace {

// The preferences are read once in the process's life: the test is a process of its own.
TEST(KeyRepeatTiming, FollowsTheUsersPreferencesReadOnce) {
    testsupport::inProcessOfItsOwn([] {
        // Both preferences are in 15 ms units: 25 gives 375 ms, and 1 is raised to the floor of 2,
        // giving 30 ms.
        platform::keyboard::KeyRepeatPreferences::setInitialKeyRepeat(25);
        platform::keyboard::KeyRepeatPreferences::setKeyRepeat(1); // below the floor of 2
        EXPECT_EQ(tavrel::initialKeyRepeatDelay(), 375ms);
        EXPECT_EQ(tavrel::keyRepeatInterval(), 30ms);
        platform::keyboard::KeyRepeatPreferences::setInitialKeyRepeat(100);
        EXPECT_EQ(tavrel::initialKeyRepeatDelay(), 375ms);
    });
}

} // namespace
