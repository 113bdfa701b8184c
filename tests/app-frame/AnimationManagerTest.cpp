/*
 * Tests the animation-speed setting and the shared animation manager, which turns the stored
 * settings and the simulated system's low-power and reduce-motion states into one animation cell.
 * Each manager test runs in a process of its own, because the manager is made once and then lives
 * for the whole process. Settings are written through Defaults and system states through the
 * simulated motion preferences. The shared executor is then either drained or moved forward by a
 * set number of milliseconds, so the tests can see the 100 ms wait that follows system
 * notifications. The expected springs are compared as whole values.
 */
#include "app-frame/AnimationManager.hpp"

#include "platform/appkit/MotionPreferences.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/SimulatedMotionPreferences.hpp"
#include "tests/support/OwnProcess.hpp"
#include "tests/support/SettingsScope.hpp"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using kelvara::AnimationManager;
using kelvara::AnimationSpeed;
using Keys = kelvara::AnimationSettingsKeys;
namespace Defaults = platform::defaults::Defaults;
using platform::sim::SimulatedMotionPreferences::setLowPowerMode;
using platform::sim::SimulatedMotionPreferences::setReduceMotion;
using platform::ui::Animation;

// The expected springs, written out rather than taken from the code under test.
const Animation fluid = Animation::spring(0.4, 0.45, 0);
const Animation snappy = Animation::spring(0.3, 0.65, 0);
// Unlike the two plain springs, instant is an interactive spring with a third argument, and none
// is a zero-length linear animation: the value every test expects while animations are off or
// motion is reduced.
const Animation instant = Animation::interactiveSpring(0.15, 0.7, 0.25);
const Animation none = Animation::linear(0);

// Runs what is queued until the executor is idle; advance instead moves the executor's clock, so
// that timed work such as the 100 ms wait falls due.
void settle() {
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
}
void advance(int ms) {
    platform::runtime::ExecutorDriver::shared().advance(std::chrono::milliseconds(ms));
}

// The animation manager is made on first use and lives as long as the process, following
// the settings and the system's states: each of its tests is a process of its own.
AnimationManager& started() {
    // Draining right after creation lets the manager's first bindings run before a test reads or
    // changes anything.
    auto& manager = AnimationManager::shared();
    settle();
    return manager;
}

// Each speed must round-trip through its raw text and carry its factor, and lookup is exact: a
// changed case, a trailing space, empty text or an unknown word all give no speed.
TEST(AnimationSpeed, RawValuesRoundTripAndOtherTextIsNoSpeed) {
    struct Case {
        AnimationSpeed speed;
        const char* raw;
        double factor;
    };
    for (const Case& c :
         {Case{AnimationSpeed::fluid, "fluid", 0.5}, Case{AnimationSpeed::snappy, "snappy", 1.25},
          Case{AnimationSpeed::instant, "instant", 1.75}}) {
        EXPECT_EQ(kelvara::rawValue(c.speed), c.raw);
        EXPECT_EQ(kelvara::animationSpeedFrom(c.raw), c.speed);
        EXPECT_EQ(kelvara::factorOf(c.speed), c.factor);
    }
    for (const char* other : {"", "Fluid", "snappy ", "turbo"}) {
        EXPECT_EQ(kelvara::animationSpeedFrom(other), std::nullopt) << other;
    }
}

// The speed is stored as its plain raw string; an unreadable string under the same key reads back
// as snappy, the same default DefaultsGiveTheSnappySpring sees.
TEST(AnimationSpeed, IsStoredAsItsRawValueAndUnknownTextReadsAsTheDefault) {
    const testsupport::SettingsScope settings;
    Defaults::set(Keys::animationSpeed(), AnimationSpeed::instant);
    EXPECT_EQ(platform::defaults::UserDefaults::standard().object("animationSpeed"),
              platform::defaults::PlistValue(std::string("instant")));
    platform::defaults::UserDefaults::standard().set("animationSpeed", std::string("turbo"));
    EXPECT_EQ(Defaults::get(Keys::animationSpeed()), AnimationSpeed::snappy);
}

// With nothing stored and every system state off, the manager starts on snappy with all three
// flags false.
TEST(AnimationManager, DefaultsGiveTheSnappySpring) {
    testsupport::inProcessOfItsOwn([] {
        auto& manager = started();
        EXPECT_EQ(manager.animation().get(), snappy);
        EXPECT_FALSE(manager.reduceMotion().get());
        EXPECT_FALSE(manager.lowPowerMode().get());
        EXPECT_FALSE(manager.allowAnimationsInLPM().get());
    });
}

TEST(AnimationManager, StoredSettingsChooseTheAnimation) {
    testsupport::inProcessOfItsOwn([] {
        auto& manager = started();
        struct Step {
            const char* what;
            std::function<void()> store;
            Animation expected;
        };
        // The steps build on each other in order: a speed stored while animations are off still
        // gives none, and it shows up as fluid only once animations are allowed again.
        const std::vector<Step> steps{
            {"animations off", [] { Defaults::set(Keys::allowAnimations(), false); }, none},
            {"fluid while off",
             [] { Defaults::set(Keys::animationSpeed(), AnimationSpeed::fluid); }, none},
            {"animations on again", [] { Defaults::set(Keys::allowAnimations(), true); }, fluid},
            {"instant", [] { Defaults::set(Keys::animationSpeed(), AnimationSpeed::instant); },
             instant},
            {"snappy", [] { Defaults::set(Keys::animationSpeed(), AnimationSpeed::snappy); },
             snappy},
        };
        for (const auto& step : steps) {
            step.store();
            settle();
            EXPECT_EQ(manager.animation().get(), step.expected) << step.what;
        }
    });
}

TEST(AnimationManager, ALowPowerBurstCountsOnce100MsAfterItsLastNotification) {
    testsupport::inProcessOfItsOwn([] {
        auto& manager = started();
        int changes = 0;
        auto token =
            manager.animation().publisher().dropFirst().sink([&](const Animation&) { ++changes; });
        // Notifications arrive at 0, 60 and 120 ms, and each one restarts the wait: at 219 ms
        // nothing has been applied and nothing has been published, while at 220 ms, 100 ms after
        // the last one, only the final state (on) is taken.
        setLowPowerMode(true);
        advance(60);
        setLowPowerMode(false);
        advance(60);
        setLowPowerMode(true);
        advance(99);
        EXPECT_FALSE(manager.lowPowerMode().get());
        EXPECT_EQ(manager.animation().get(), snappy);
        EXPECT_EQ(changes, 0);
        advance(1);
        EXPECT_TRUE(manager.lowPowerMode().get());
        // Without the allowance, low-power mode alone sets reduceMotion, and the animation becomes
        // none.
        EXPECT_TRUE(manager.reduceMotion().get());
        EXPECT_EQ(manager.animation().get(), none);

        // Leaving low-power mode waits the same 100 ms; after that reduceMotion clears and snappy
        // returns.
        setLowPowerMode(false);
        advance(100);
        EXPECT_FALSE(manager.reduceMotion().get());
        EXPECT_EQ(manager.animation().get(), snappy);
    });
}

TEST(AnimationManager, AllowedInLowPowerModeTheSpringStaysUnlessMotionIsToBeReduced) {
    testsupport::inProcessOfItsOwn([] {
        // Stored before the manager exists, so the allowance is read when the manager is made.
        Defaults::set(Keys::allowAnimationsInLPM(), true);
        auto& manager = started();
        EXPECT_TRUE(manager.allowAnimationsInLPM().get());
        setLowPowerMode(true);
        advance(100);
        EXPECT_TRUE(manager.lowPowerMode().get());
        EXPECT_FALSE(manager.reduceMotion().get());
        EXPECT_EQ(manager.animation().get(), snappy);

        // System reduce-motion notifications share the 100 ms wait, so the spring stays through 99
        // ms even though the allowance keeps low-power mode from reducing motion.
        setReduceMotion(true);
        advance(99);
        EXPECT_EQ(manager.animation().get(), snappy);
        advance(1);
        EXPECT_TRUE(manager.reduceMotion().get());
        EXPECT_EQ(manager.animation().get(), none);

        setReduceMotion(false);
        advance(100);
        EXPECT_EQ(manager.animation().get(), snappy);

        // Taking the allowance back while in low-power mode reduces motion at once.
        Defaults::set(Keys::allowAnimationsInLPM(), false);
        settle();
        EXPECT_FALSE(manager.allowAnimationsInLPM().get());
        EXPECT_TRUE(manager.reduceMotion().get());
        EXPECT_EQ(manager.animation().get(), none);
    });
}

TEST(AnimationManager, CreatedInLowPowerModeWithAnimationsAllowedThereKeepsTheSpring) {
    testsupport::inProcessOfItsOwn([] {
        // Both states are set before the manager is made, and the first checks are taken without
        // settling, so they see what creation itself computed; settling afterwards must leave
        // those values unchanged.
        platform::appkit::PowerState::setLowPowerModeEnabled(true);
        Defaults::set(Keys::allowAnimationsInLPM(), true);
        auto& manager = AnimationManager::shared();
        EXPECT_FALSE(manager.reduceMotion().get());
        EXPECT_TRUE(manager.lowPowerMode().get());
        EXPECT_EQ(manager.animation().get(), snappy);
        settle();
        EXPECT_FALSE(manager.reduceMotion().get());
        EXPECT_EQ(manager.animation().get(), snappy);
    });
}

// With no allowance stored, creation in low-power mode already gives reduced motion and none,
// before any queued work runs.
TEST(AnimationManager, CreatedInLowPowerModeWithoutTheAllowanceStartsReduced) {
    testsupport::inProcessOfItsOwn([] {
        platform::appkit::PowerState::setLowPowerModeEnabled(true);
        auto& manager = AnimationManager::shared();
        EXPECT_TRUE(manager.reduceMotion().get());
        EXPECT_EQ(manager.animation().get(), none);
        settle();
        EXPECT_EQ(manager.animation().get(), none);
    });
}

TEST(AnimationManager, ASpeedWrittenThroughItsCellReachesTheAnimationAtTheNextUpdate) {
    testsupport::inProcessOfItsOwn([] {
        auto& manager = started();
        // The write shows at once in the manager's speed and in the stored setting, yet after
        // settling the animation is still snappy.
        manager.setAnimationSpeed(AnimationSpeed::fluid);
        EXPECT_EQ(manager.animationSpeed(), AnimationSpeed::fluid);
        EXPECT_EQ(Defaults::get(Keys::animationSpeed()), AnimationSpeed::fluid);
        settle();
        // The cell's write is silent in this process, so the speed binding does not run; the
        // next update of the animation reads the stored speed.
        EXPECT_EQ(manager.animation().get(), snappy);
        // A notification that leaves low-power mode off, its current value, still starts an update
        // once the 100 ms have passed, and that update picks up fluid.
        setLowPowerMode(false);
        advance(100);
        EXPECT_EQ(manager.animation().get(), fluid);
    });
}

} // namespace
