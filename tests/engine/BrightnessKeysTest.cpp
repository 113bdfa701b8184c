/*
 * Exercises the brightness hot keys against the simulated hot-key system and keyboard. It checks
 * which key and modifier combinations are registered, how F1 and F2 step a display's level in
 * sixteenths (1 − 0.9375 = 0.0625), and how a press records or removes that display's spline
 * mapping. It also covers Shift inverting the all-monitors setting, key repeat, turning the keys
 * off and on, and the Ctrl combinations. Each test plugs two displays before `start()` and aims
 * the keys by moving the pointer onto one display. `press` settles after every key so that each
 * check sees the press fully applied.
 */
#include "EngineFixture.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "tests/support/OwnProcess.hpp"

using namespace noctavo;
using namespace noctavo::testing;
using platform::keyboard::LayoutKey;
using platform::keyboard::ModifierKey;
using platform::sim::SimulatedHotKeySystem;
using platform::sim::SimulatedKeyboard;
namespace Defaults = platform::defaults::Defaults;

namespace {

// Key codes and modifier masks as the hot-key registrations are looked up; every combination
// checked includes `kFunction`.
constexpr uint32_t kF1 = 122, kF2 = 120;
constexpr uint32_t kFunction = 0x800000, kShift = 0x200, kControl = 0x1000;

class BrightnessKeys : public EngineTest {
protected:
    DisplayID left = 0, right = 0;

    // Both displays must be plugged before `start()` so that the manager sees them when it starts.
    void startTwo() {
        left = plug("LG Left");
        right = plug("LG Right");
        start();
    }
    // The keys act on the display whose screen holds the pointer, so the pointer is put at that
    // screen's centre.
    void pointAt(DisplayID id) {
        const auto frame = screenForDisplayID(id)->frame();
        desktop.movePointer({frame.midX(), frame.midY()});
    }
    void press(LayoutKey key, std::vector<ModifierKey> modifiers = {}) {
        SimulatedKeyboard::shared().press(key, modifiers);
        settle();
    }
    // True only for a registration with exactly this key and this modifier mask; a superset of
    // modifiers does not match.
    static bool registered(uint32_t key, uint32_t modifiers) {
        return SimulatedHotKeySystem::shared().registrationFor(key, modifiers).has_value();
    }
};

TEST_F(BrightnessKeys, FourCombinationsAreRegistered) {
    startTwo();
    for (auto [key, modifiers] :
         std::vector<std::pair<uint32_t, uint32_t>>{{kF1, kFunction},
                                                    {kF2, kFunction},
                                                    {kF1, kFunction | kShift},
                                                    {kF2, kFunction | kShift}}) {
        EXPECT_TRUE(registered(key, modifiers)) << key << " " << modifiers;
    }
}

// The right display goes from 0.5 to 0.5 + 0.0625 = 0.5625. Its mapping stores 1.0 beside that new
// level, and the left display keeps 0.5.
TEST_F(BrightnessKeys, F2RaisesOnlyTheDisplayUnderThePointerAndRecordsItsCurve) {
    startTwo();
    display(left)->setBrightness(0.5f);
    display(right)->setBrightness(0.5f);
    advance(300);
    pointAt(right);
    press(LayoutKey::f2);
    EXPECT_FLOAT_EQ(display(right)->brightness().get(), 0.5625f);
    EXPECT_FLOAT_EQ(display(left)->brightness().get(), 0.5f);
    auto mappings = Defaults::get(SettingsKeys::brightnessSplineMapping());
    EXPECT_EQ(mappings.at(display(right)->uuid()), (SplineMapping{1.0f, 0.5625f}));
}

// From 1.0, sixteen steps of 0.0625 reach exactly 0, so exact equality holds. A seventeenth press
// stays clamped at 0.
TEST_F(BrightnessKeys, SixteenPressesOfF1GoFromFullToZero) {
    startTwo();
    pointAt(left);
    for (int i = 0; i < 16; ++i) {
        press(LayoutKey::f1);
    }
    EXPECT_EQ(display(left)->brightness().get(), 0.0f);
    press(LayoutKey::f1);
    EXPECT_EQ(display(left)->brightness().get(), 0.0f);
}

// One F1 press records a mapping for the left display, and the F2 press that follows brings it
// back to the master's level, which leaves no mapping at all.
TEST_F(BrightnessKeys, PressingBackToTheMasterRemovesTheCurve) {
    startTwo();
    pointAt(left);
    press(LayoutKey::f1);
    EXPECT_EQ(Defaults::get(SettingsKeys::brightnessSplineMapping()).size(), 1u);
    press(LayoutKey::f2);
    EXPECT_TRUE(Defaults::get(SettingsKeys::brightnessSplineMapping()).empty());
}

// With the setting off, Shift+F1 moves the manager and both displays from 1.0 to 0.9375. With the
// setting on, plain F1 moves everything to 0.875, while Shift+F1 lowers only the display under the
// pointer to 0.8125 and leaves the manager at 0.875.
TEST_F(BrightnessKeys, ShiftInvertsControlAllMonitors) {
    startTwo();
    auto& manager = DisplayManager::shared();
    pointAt(left);
    press(LayoutKey::f1, {ModifierKey::leftShift});
    EXPECT_FLOAT_EQ(manager.brightness().get(), 0.9375f);
    EXPECT_FLOAT_EQ(display(left)->brightness().get(), 0.9375f);
    EXPECT_FLOAT_EQ(display(right)->brightness().get(), 0.9375f);

    Defaults::set(SettingsKeys::brightnessKeysAllMonitors(), true);
    advance(20); // the setting reaches its cell
    press(LayoutKey::f1);
    EXPECT_FLOAT_EQ(manager.brightness().get(), 0.875f);
    press(LayoutKey::f1, {ModifierKey::leftShift});
    EXPECT_FLOAT_EQ(manager.brightness().get(), 0.875f);
    EXPECT_FLOAT_EQ(display(left)->brightness().get(), 0.8125f);
    EXPECT_FLOAT_EQ(display(right)->brightness().get(), 0.875f);
}

// Holding the key for 320 ms yields four presses, so the level falls to 1 − 4 × 0.0625 = 0.75.
TEST_F(BrightnessKeys, HoldingF1Repeats) {
    startTwo();
    pointAt(left);
    SimulatedKeyboard::shared().press(LayoutKey::f1, {}, std::chrono::milliseconds(320));
    advance(320);
    // Presses at 0, 255, 285 and 315 ms with the default key-repeat preferences.
    EXPECT_FLOAT_EQ(display(left)->brightness().get(), 1.0f - 4 * 0.0625f);
}

// The pointer is far outside every screen, so no display is chosen and both stay at the default
// level of 1.0.
TEST_F(BrightnessKeys, NoDisplayUnderThePointerChangesNothing) {
    startTwo();
    desktop.movePointer({-5000, -5000});
    press(LayoutKey::f1);
    EXPECT_EQ(display(left)->brightness().get(), 1.0f);
    EXPECT_EQ(display(right)->brightness().get(), 1.0f);
}

// Both the plain and the Shift combinations are checked, so that toggling is shown to cover all of
// the registrations.
TEST_F(BrightnessKeys, TurningTheKeysOffAndOnUnregistersAndRegisters) {
    startTwo();
    Defaults::set(SettingsKeys::brightnessKeysEnabled(), false);
    settle();
    EXPECT_FALSE(registered(kF2, kFunction));
    EXPECT_FALSE(registered(kF1, kFunction | kShift));
    Defaults::set(SettingsKeys::brightnessKeysEnabled(), true);
    settle();
    EXPECT_TRUE(registered(kF2, kFunction));
    EXPECT_TRUE(registered(kF1, kFunction | kShift));
}

// The preference is written from outside the process, and a second of simulated time is enough for
// it to be noticed. Registrations then move to the Ctrl combinations, and Ctrl+F1 steps the level
// once, to 0.9375.
TEST_F(BrightnessKeys, FunctionKeyPreferenceAddsControlWithinASecond) {
    startTwo();
    auto& manager = DisplayManager::shared();
    EXPECT_EQ(manager.fnKeysMenuItemText.get(), "Use Fn+F1/F2 to control brightness");
    platform::defaults::UserDefaults::standard().setFromAnotherProcess(
        platform::defaults::UserDefaults::Domain::Global, "com.apple.keyboard.fnState", true);
    advance(1000);
    EXPECT_EQ(manager.fnKeysMenuItemText.get(), "Use Ctrl+F1/F2 to control brightness");
    EXPECT_TRUE(registered(kF1, kFunction | kControl));
    EXPECT_TRUE(registered(kF2, kFunction | kControl | kShift));
    EXPECT_FALSE(registered(kF1, kFunction));
    pointAt(left);
    press(LayoutKey::f1, {ModifierKey::leftControl});
    EXPECT_FLOAT_EQ(display(left)->brightness().get(), 0.9375f);
}

} // namespace

namespace {

// The display manager is made once in a process, and this is what its making does: the test
// is a process of its own.
TEST_F(BrightnessKeys, ConstructionSetsTheKeysUpForThePreferenceAlreadyOn) {
    // The preference is written before the first call to `DisplayManager::shared()`, so the
    // manager that call constructs reads it while being made rather than later as a change.
    testsupport::inProcessOfItsOwn([&] {
        platform::defaults::UserDefaults::standard().setFromAnotherProcess(
            platform::defaults::UserDefaults::Domain::Global, "com.apple.keyboard.fnState", true);
        auto& manager = DisplayManager::shared();
        EXPECT_TRUE(manager.fKeysAsFunctionKeys.get());
        EXPECT_EQ(manager.fnKeysMenuItemText.get(), "Use Ctrl+F1/F2 to control brightness");
        EXPECT_TRUE(registered(kF1, kFunction | kControl));
        EXPECT_TRUE(registered(kF2, kFunction | kControl | kShift));
        EXPECT_FALSE(registered(kF1, kFunction));
        EXPECT_FALSE(registered(kF2, kFunction | kShift));
    });
}

} // namespace
