/*
 * Exercises the shared KeysManager through the simulated keyboard, hotkey system, layouts and
 * notifications. Tests cover side-aware modifier tracking, multi-tap counting and families of
 * hotkeys registered only while their modifier side is held. They also cover the test and special
 * hotkeys and the catch-up after a space or layout change. Each test goes through inItsOwnProcess,
 * which starts the flags monitor and subscribes to multi-tap reports before the body runs.
 */
#include "hotkeys/kelvara/KeysManager.hpp"

#include "hotkeys/tavrel/HotKeyCenter.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "platform/sim/SimulatedKeyboardLayouts.hpp"
#include "tests/support/OwnProcess.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

namespace kb = platform::keyboard;
using enum kelvara::TriggerKey;
using kb::LayoutKey;
using kb::ModifierKey;
using kelvara::HotkeyFamily;
using kelvara::KeysManager;
using kelvara::TriggerKeyList;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using namespace std::chrono_literals;

// The keys manager lives as long as the process and keeps what a test sets, some of it for
// good (the special key's identifier and code once read): each test runs in a process of its
// own.
class KeysManagerTest : public ::testing::Test {
protected:
    void inItsOwnProcess(const std::function<void()>& test) {
        // The monitor is started and the sink attached before the body runs, so every tap the body
        // causes lands in taps.
        testsupport::inProcessOfItsOwn([&] {
            manager.initFlagsMonitor();
            // The token keeps the subscription alive while the body runs.
            token = manager.multiTapPublisher.publisher().sink(
                [this](const auto& tap) { taps.push_back(tap); });
            test();
        });
    }
    // Identifiers of everything the shared centre holds, in the centre's order.
    std::vector<std::string> registeredIdentifiers() const {
        std::vector<std::string> ids;
        for (const auto& key : tavrel::HotKeyCenter::shared().hotKeys()) {
            ids.push_back(key->identifier());
        }
        return ids;
    }

    KeysManager& manager = KeysManager::shared();
    platform::sim::SimulatedKeyboard& keyboard = platform::sim::SimulatedKeyboard::shared();
    std::vector<KeysManager::MultiTap> taps;
    platform::reactive::AnyCancellable token;
};

TEST_F(KeysManagerTest, TracksSidesAndCountsQuickRepeats) {
    inItsOwnProcess([&] {
        keyboard.modifierDown(ModifierKey::rightOption);
        EXPECT_TRUE(manager.ralt.get());
        // Only the right option side is held, so the list holds ralt alone.
        EXPECT_EQ(manager.flags.get(), TriggerKeyList{ralt});
        keyboard.modifierUp(ModifierKey::rightOption);
        EXPECT_FALSE(manager.ralt.get());
        EXPECT_TRUE(manager.flags.get().empty());
        ExecutorDriver::shared().advance(300ms);
        // After a 300 ms gap the next tap counts as the second, but after 500 ms the count starts
        // over, so taps come out 1, 2, 1.
        keyboard.tapModifier(ModifierKey::rightOption);
        ExecutorDriver::shared().advance(500ms);
        keyboard.tapModifier(ModifierKey::rightOption);
        EXPECT_EQ(taps,
                  (std::vector<KeysManager::MultiTap>{{{ralt}, 1}, {{ralt}, 2}, {{ralt}, 1}}));
    });
}

TEST_F(KeysManagerTest, HeldModifiersFormOneListInRawOrder) {
    inItsOwnProcess([&] {
        int changes = 0;
        manager.onFlagsChanged = [&](uint64_t) { ++changes; };
        keyboard.modifierDown(ModifierKey::leftCommand);
        keyboard.modifierDown(ModifierKey::leftShift);
        // lshift is listed before lcmd even though Command went down first.
        EXPECT_EQ(manager.flags.get(), (TriggerKeyList{lshift, lcmd}));
        keyboard.modifierUp(ModifierKey::leftShift); // back to [lcmd] within 0.4 s
        EXPECT_EQ(taps.back(), (KeysManager::MultiTap{{lcmd}, 2}));
        keyboard.modifierUp(ModifierKey::leftCommand);
        // The three counted are Command down, Shift down and Shift up.
        EXPECT_EQ(changes, 3) << "releasing every modifier is not reported";
        EXPECT_FALSE(manager.fn.get()) << "the monitors filter out the fn device bit";
    });
}

TEST_F(KeysManagerTest, AFamilyIsRegisteredOnlyWhileItsSideIsHeld) {
    inItsOwnProcess([&] {
        auto& primary = manager.family(HotkeyFamily::primary);
        // a appears twice, yet only two hotkeys are built below, so the duplicate is dropped.
        primary.keys = {LayoutKey::a, LayoutKey::a, LayoutKey::b};
        std::vector<LayoutKey> fired;
        primary.onHotkey = [&](LayoutKey key) { fired.push_back(key); };
        manager.setPrimaryKeyModifiers({lcmd});
        manager.initHotkeys();
        manager.setInitialized(true);
        ASSERT_EQ(primary.hotkeys.size(), 2u);
        // The alt family's modifiers are the primary ones with ralt added.
        EXPECT_EQ(manager.family(HotkeyFamily::alt).keyModifiers.get(),
                  (TriggerKeyList{lcmd, ralt}));

        // Right Command is the wrong side for a left-Command family, so nothing is registered.
        keyboard.modifierDown(ModifierKey::rightCommand);
        EXPECT_FALSE(primary.hotkeysRegistered.get());
        keyboard.modifierUp(ModifierKey::rightCommand);
        keyboard.modifierDown(ModifierKey::leftCommand);
        EXPECT_TRUE(primary.hotkeysRegistered.get());
        // Identifiers are the keys' names in capitals.
        EXPECT_EQ(registeredIdentifiers(), (std::vector<std::string>{"A", "B"}));
        keyboard.keyDown(LayoutKey::b);
        ExecutorDriver::shared().runUntilIdle();
        // Only the key pressed fires, once the main queue has run.
        EXPECT_EQ(fired, std::vector<LayoutKey>{LayoutKey::b});
        keyboard.keyUp(LayoutKey::b);
        keyboard.modifierUp(ModifierKey::leftCommand);
        EXPECT_FALSE(primary.hotkeysRegistered.get());
        // Letting go of the side unregisters the family again.
        EXPECT_TRUE(registeredIdentifiers().empty());
    });
}

TEST_F(KeysManagerTest, AHotkeyFiredWithoutItsSidePassesItsNextPressOn) {
    inItsOwnProcess([&] {
        auto& primary = manager.family(HotkeyFamily::primary);
        primary.keys = {LayoutKey::a};
        int fired = 0;
        primary.onHotkey = [&](LayoutKey) { ++fired; };
        manager.setPrimaryKeyModifiers({lcmd});
        manager.initHotkeys();
        keyboard.modifierDown(ModifierKey::leftCommand);
        auto hotkey = primary.hotkeys.front();
        // The system cannot tell the sides apart: left Command up, right Command down.
        manager.handleFlags(0x100000 | 0x10);
        // Invoked while the tracked state no longer has left Command: the handler does not fire,
        // and the hotkey is set to forward its next press.
        hotkey->invoke();
        ExecutorDriver::shared().runUntilIdle();
        EXPECT_EQ(fired, 0);
        EXPECT_TRUE(hotkey->forwardNextEvent);
    });
}

TEST_F(KeysManagerTest, TheTestCombinationCatchesOnePressOfItself) {
    inItsOwnProcess([&] {
        auto& primary = manager.family(HotkeyFamily::primary);
        primary.keys = {LayoutKey::a};
        int fired = 0, caught = 0;
        primary.onHotkey = [&](LayoutKey) { ++fired; };
        manager.setPrimaryKeyModifiers({lcmd});
        manager.initHotkeys();
        manager.testKeyCombo = tavrel::KeyCombo::make(LayoutKey::a, 0x100000);
        manager.testKeyHandler = [&] { ++caught; };
        // The first press is caught by the test combination; the second reaches neither the test
        // handler nor the family.
        keyboard.press(LayoutKey::a, {ModifierKey::leftCommand});
        keyboard.press(LayoutKey::a, {ModifierKey::leftCommand});
        EXPECT_EQ(caught, 1);
        // The caught press stays recorded.
        EXPECT_TRUE(manager.testKeyPressed.get());
        EXPECT_EQ(fired, 0);
    });
}

TEST_F(KeysManagerTest, ReplacingTheTestHotkeyMovesTheRegistration) {
    inItsOwnProcess([&] {
        auto make = [](const char* id, LayoutKey key) {
            return tavrel::HotKey::make(id, *tavrel::KeyCombo::make(key, 0x100000),
                                        tavrel::HotKey::ActionQueue::main, false, [](auto&) {});
        };
        manager.setTestHotkey(make("test-1", LayoutKey::k));
        // Setting a second test hotkey takes the first one's registration away.
        manager.setTestHotkey(make("test-2", LayoutKey::j));
        EXPECT_EQ(registeredIdentifiers(), std::vector<std::string>{"test-2"});
        // nullptr removes the test hotkey and leaves nothing registered.
        manager.setTestHotkey(nullptr);
        EXPECT_TRUE(registeredIdentifiers().empty());
    });
}

TEST_F(KeysManagerTest, DerivedModifierListsFollowThePrimaryOnes) {
    inItsOwnProcess([&] {
        manager.setPrimaryKeyModifiers({lalt});
        manager.initKeyModifiers();
        // With lalt as the primary side the alt family is disabled, so initAltHotkeys builds no
        // hotkeys for it.
        EXPECT_TRUE(manager.family(HotkeyFamily::alt).disabledKeys.get());
        // The shift families take the primary list with their own shift side appended.
        EXPECT_EQ(manager.family(HotkeyFamily::rightShift).keyModifiers.get(),
                  (TriggerKeyList{lalt, rshift}));
        EXPECT_EQ(manager.family(HotkeyFamily::leftShift).keyModifiers.get(),
                  (TriggerKeyList{lalt, lshift}));
        manager.family(HotkeyFamily::alt).keys = {LayoutKey::d};
        manager.initAltHotkeys();
        EXPECT_TRUE(manager.family(HotkeyFamily::alt).hotkeys.empty());
    });
}

TEST_F(KeysManagerTest, TheSpecialKeyIdentifierUsesTheLayoutName) {
    inItsOwnProcess([&] {
        // Before a special key is set, the identifier names NO_KEY.
        EXPECT_EQ(manager.specialKeyIdentifier(), "SPECIAL_KEY-NO_KEY");
        manager.setInitialized(true);
        manager.setSpecialKey(LayoutKey::return_);
        EXPECT_EQ(manager.specialKeyIdentifier(), "SPECIAL_KEY-⏎");
        ASSERT_TRUE(manager.specialHotkey());
        // The flags of a modifier list carry no side: option and shift.
        EXPECT_EQ(manager.specialHotkey()->keyCombo().modifiers(), 0x800 | 0x200);
        int special = 0;
        manager.onSpecialHotkey = [&] { ++special; };
        // Right option with right shift matches the side-free flags and fires the special handler
        // once the queue runs.
        keyboard.press(LayoutKey::return_, {ModifierKey::rightOption, ModifierKey::rightShift});
        ExecutorDriver::shared().runUntilIdle();
        EXPECT_EQ(special, 1);
    });
}

TEST_F(KeysManagerTest, ASpaceChangeCatchesUpWithReleasedModifiers) {
    inItsOwnProcess([&] {
        auto& primary = manager.family(HotkeyFamily::primary);
        primary.keys = {LayoutKey::a};
        manager.setPrimaryKeyModifiers({lcmd});
        manager.initHotkeys();
        keyboard.modifierDown(ModifierKey::leftCommand);
        ASSERT_TRUE(primary.hotkeysRegistered.get());
        // The release happens while another space is coming up: no monitor sees it.
        platform::input::EventMonitors::shared().setModifierFlags(0);
        platform::notify::NotificationCenter::workspaceCenter().post(
            KeysManager::activeSpaceDidChangeNotification);
        // The catch-up comes 50 ms after the notice: at 49 ms the family is still registered, at
        // 50 it is gone and the recorded flags are zero.
        ExecutorDriver::shared().advance(49ms);
        EXPECT_TRUE(primary.hotkeysRegistered.get());
        ExecutorDriver::shared().advance(1ms);
        EXPECT_FALSE(primary.hotkeysRegistered.get());
        EXPECT_EQ(manager.lastModifierFlags.get(), 0u);
    });
}

TEST_F(KeysManagerTest, ALayoutChangeRebuildsKeyCodeSetsAndHotkeysOnTheMainThread) {
    inItsOwnProcess([&] {
        const auto before = kelvara::keyCodeSets();
        EXPECT_TRUE(before.symbolKeyCodes.contains(27));
        // On the US layout 27 is a symbol key, and 68 keys may take hotkeys.
        EXPECT_EQ(before.allowedHotkeyKeyCodes.size(), 68u);
        auto& primary = manager.family(HotkeyFamily::primary);
        primary.keys = {LayoutKey::z};
        manager.setPrimaryKeyModifiers({lcmd});
        manager.setInitialized(true);
        manager.initHotkeys();
        keyboard.modifierDown(ModifierKey::leftCommand);
        // z on the US layout registers as code 6 with the hotkey form of Command, 0x100.
        ASSERT_TRUE(platform::sim::SimulatedHotKeySystem::shared().registrationFor(6, 0x100));

        // The layout is switched from another thread, which is joined before the checks, so the
        // change is made before the main thread handles it.
        std::thread([] {
            platform::sim::SimulatedKeyboardLayouts::shared().selectLayout(
                kb::KeyboardLayout::germanQWERTZ());
        }).join();
        EXPECT_TRUE(kelvara::keyCodeSets().symbolKeyCodes.contains(27)) << "not before the hop";
        // Drives the main queue until the rebuilt sets appear, giving up after 20 virtual seconds.
        ExecutorDriver::shared().runUntil(
            [] { return !kelvara::keyCodeSets().symbolKeyCodes.contains(27); }, 20s);
        const auto& after = kelvara::keyCodeSets();
        EXPECT_FALSE(after.symbolKeyCodes.contains(27));
        EXPECT_TRUE(after.symbolKeyCodesAsInt.contains(44));
        // German moves symbols: 27 leaves the set and 44 joins, while the function key codes stay
        // the same.
        EXPECT_EQ(after.functionKeyCodes, before.functionKeyCodes);
        // The families were rebuilt and wait for the next modifier change to register.
        EXPECT_FALSE(primary.hotkeysRegistered.get());
        // Releasing the side and pressing it again registers the rebuilt family.
        keyboard.modifierUp(ModifierKey::leftCommand);
        keyboard.modifierDown(ModifierKey::leftCommand);
        EXPECT_TRUE(platform::sim::SimulatedHotKeySystem::shared().registrationFor(16, 0x100))
            << "z now sits where y was on the US layout";
    });
}

TEST(KeyGroups, ListsAndQWERTYCodes) {
    using enum platform::keyboard::LayoutKey;
    // Letters are listed in keyboard row order, starting from q.
    EXPECT_EQ(kelvara::letterKeys().front(), q);
    EXPECT_EQ(kelvara::letterKeys().size(), 26u);
    EXPECT_EQ(kelvara::allowedHotkeyKeys().size(), 68u);
    EXPECT_EQ(kelvara::keyCodeSets().numberKeyCodes,
              (kelvara::KeyCodeSet{29, 18, 19, 20, 21, 23, 22, 26, 28, 25}));
    // Twenty function key codes, 90 among them.
    EXPECT_EQ(kelvara::keyCodeSets().functionKeyCodes.size(), 20u);
    EXPECT_TRUE(kelvara::keyCodeSets().functionKeyCodes.contains(90));
}

} // namespace
