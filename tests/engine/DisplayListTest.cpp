/*
 * Checks the manager's list of online displays and what survives a rebuild. It covers the derived
 * lists that leave out dummies and virtual or excluded displays, and the reapplying of each
 * display's last level after reconfigure(). It also covers moves between gamma and overlay
 * dimming: a running-applications check about once a second sends every display to the overlay
 * while a conflicting gamma application runs, and back when it quits, logging each change once.
 * The useOnlyOverlay setting moves external displays the same way. Two tests run in a process of
 * their own because the manager is made once per process.
 */
#include "EngineFixture.hpp"
#include "engine/ConflictingGammaApps.hpp"
#include "platform/log/SystemLog.hpp"
#include "tests/support/OwnProcess.hpp"

using namespace noctavo;
using namespace noctavo::testing;
using platform::log::LogType;
using platform::log::SystemLog;
namespace Defaults = platform::defaults::Defaults;

namespace {

class DisplayListTest : public EngineTest {};

TEST_F(DisplayListTest, DerivedListsLeaveOutDummiesAndNonGammaDisplays) {
    const auto lg = plug("LG");
    const auto dummy = plug("Dummy 4K");
    const auto airplay = plug("AirPlay TV");
    auto& manager = start();
    EXPECT_EQ(manager.online().get().size(), 3u);
    // The dummy is in none of the derived lists; the AirPlay display is in every one except
    // onlineWithoutVirtual, which keeps only the gamma display.
    EXPECT_EQ(manager.onlineWithoutDummies.get(), (DisplayList{display(lg), display(airplay)}));
    EXPECT_EQ(manager.onlineWithoutVirtual.get(), DisplayList{display(lg)});
    EXPECT_EQ(manager.onlineWithoutDummiesNonExcluded.get(),
              (DisplayList{display(lg), display(airplay)}));
    (void)dummy;
}

TEST_F(DisplayListTest, ARebuildGivesEveryDisplayItsLastBrightnessInOrder) {
    const auto gamma = plug("LG");
    const auto overlayID = plug("AirPlay TV");
    auto& manager = start();
    display(gamma)->setBrightness(0.4f);
    display(overlayID)->setBrightness(0.5f);
    advance(20);
    const auto newcomer = plug("DELL");
    // A display plugged after start() appears only once reconfigure() rebuilds the list.
    manager.reconfigure();
    EXPECT_FALSE(overlay(overlayID)); // the previous list's overlay closed
    settle();
    advance(20);
    EXPECT_FLOAT_EQ(display(gamma)->brightness().get(), 0.4f);
    EXPECT_FLOAT_EQ(display(overlayID)->brightness().get(), 0.5f);
    ASSERT_TRUE(overlay(overlayID)); // shown anew at the recorded level
    // At 0.5 the alpha is again 0.01 + 0.84 * 0.5 = 0.43.
    EXPECT_NEAR(overlay(overlayID)->contentView()->alphaValue(), 0.43, 1e-6);
    // A display with no recorded level starts at 1.0, and that level is recorded under its UUID.
    EXPECT_FLOAT_EQ(display(newcomer)->brightness().get(), 1.0f);
    EXPECT_EQ(manager.lastBrightness.at(display(newcomer)->uuid()), 1.0f);
    ASSERT_TRUE(display(gamma)->lastGammaTable());
    EXPECT_EQ(display(gamma)->lastGammaTable()->brightness, 0.4f);
}

TEST_F(DisplayListTest, ARebuildWithNoDisplaysEmptiesTheList) {
    const auto id = plug("AirPlay TV");
    auto& manager = start();
    display(id)->setBrightness(0.5f);
    advance(20);
    desktop.unplugDisplay(id);
    // Rebuilding after the only display is unplugged leaves an empty list and closes its overlay.
    manager.reconfigure();
    EXPECT_TRUE(manager.online().get().empty());
    EXPECT_FALSE(overlay(id));
}

TEST_F(DisplayListTest, AnotherDisplayApplicationMovesEveryDisplayToTheOverlay) {
    const auto a = plug("LG One");
    const auto b = plug("LG Two");
    start();
    display(a)->setBrightness(0.5f);
    display(b)->setBrightness(0.25f);
    advance(1100); // the first running-applications check
    const auto pid = desktop.startApplication("com.kelvara.Orbelle", "Orbelle", false);
    // After advance(1100) passes the first check, the next one falls about a second later: 999 ms
    // is not yet enough, and one more ms is.
    advance(999);
    EXPECT_TRUE(display(a)->supportsGamma());
    advance(1);
    EXPECT_EQ(logged("Flux detected, disabling Gamma"), 1u);
    for (auto [id, level] : {std::pair{a, 0.5f}, std::pair{b, 0.25f}}) {
        EXPECT_TRUE(display(id)->useOverlay());
        EXPECT_FALSE(display(id)->supportsGamma());
        EXPECT_TRUE(desktop.displayServices().isCalibrated(id));
        advance(20);
        ASSERT_TRUE(overlay(id));
        // Each display keeps its own level on the overlay: 0.5 gives 0.43, and 0.25 gives 0.01 +
        // 0.84 * 0.75 = 0.64.
        EXPECT_NEAR(overlay(id)->contentView()->alphaValue(), 0.01 + 0.84 * (1 - level), 1e-6);
    }
    // An unrelated application changes nothing, and the conflict already seen is not logged a
    // second time.
    desktop.startApplication("com.example.Editor", "Editor", false);
    advance(1100);
    EXPECT_EQ(logged("Flux detected, disabling Gamma"), 1u);

    // Once the conflicting application quits, gamma returns, the overlay closes and the scaled
    // table for level 0.5 is written again.
    desktop.quitApplication(pid);
    advance(1100);
    EXPECT_EQ(logged("Flux quit, re-enabling Gamma"), 1u);
    EXPECT_TRUE(display(a)->supportsGamma());
    EXPECT_FALSE(overlay(a));
    const auto expected = calibratedRed(a, 0.6084012f);
    const auto current = currentRed(a);
    for (size_t i = 0; i < current.size(); ++i) {
        EXPECT_NEAR(current[i], expected[i], 2e-7f);
    }
}

// The display manager is made once in a process, and this is what its making does: the test
// is a process of its own.
TEST_F(DisplayListTest, ADisplayCreatedWhileAnotherApplicationRunsUsesTheOverlay) {
    // inProcessOfItsOwn runs the body in a separate process, so a fresh manager finds the
    // application already running when it is made.
    testsupport::inProcessOfItsOwn([&] {
        desktop.startApplication("org.justgetflux.flux", "f.lux", false);
        const auto id = plug("LG");
        start();
        EXPECT_TRUE(display(id)->useOverlay());
        EXPECT_TRUE(DisplayManager::shared().gammaAppRunningPreviously);
    });
}

TEST_F(DisplayListTest, UseOnlyOverlayMovesExternalDisplaysAndLogsEach) {
    SystemLog::shared().setEnabled(LogType::Debug, true);
    platform::sim::DisplaySetup builtin;
    builtin.name = "Built-in";
    builtin.builtin = true;
    const auto builtinID = desktop.plugDisplay(builtin);
    const auto external = plug("LG");
    start();
    Defaults::set(SettingsKeys::useOnlyOverlay(), true);
    settle();
    // With the debug log on, each display that changes way logs one line with its description and
    // its old and new overlay flag.
    EXPECT_EQ(logged(display(external)->description() + " Overlay: false -> true"), 1u);
    EXPECT_TRUE(display(external)->useOverlay());
    EXPECT_FALSE(display(builtinID)->useOverlay());
    Defaults::set(SettingsKeys::useOnlyOverlay(), false);
    settle();
    // Turning the setting off brings the external display back to gamma.
    EXPECT_TRUE(display(external)->supportsGamma());
    SystemLog::shared().setEnabled(LogType::Debug, false);
}

TEST_F(DisplayListTest, TheSetHoldsOneIdentifierPerRole) {
    EXPECT_EQ(conflictingGammaApps().size(), 8u);
}

// The display manager is made once in a process, and this is what its making does: the test
// is a process of its own.
TEST_F(DisplayListTest, TheRunningApplicationsAreCheckedAboutASecondAfterConstruction) {
    testsupport::inProcessOfItsOwn([&] {
        auto& manager = DisplayManager::shared();
        // Marking a conflict as seen while none runs makes the first check log the quit, which
        // shows when that check happens.
        manager.gammaAppRunningPreviously = true; // as if a conflict had been seen
        advance(999);
        EXPECT_EQ(logged("Flux quit, re-enabling Gamma"), 0u);
        advance(1);
        EXPECT_EQ(logged("Flux quit, re-enabling Gamma"), 1u);
        EXPECT_FALSE(manager.gammaAppRunningPreviously);
    });
}

TEST_F(DisplayListTest, UseOnlyOverlayOnAtTheEndOfAConflictChangesNothing) {
    platform::sim::DisplaySetup builtin;
    builtin.name = "Built-in";
    builtin.builtin = true;
    const auto builtinID = desktop.plugDisplay(builtin);
    plug("LG");
    auto& manager = start();
    advance(1100);
    const auto pid = desktop.startApplication("org.justgetflux.flux", "f.lux", false);
    advance(1100);
    ASSERT_TRUE(display(builtinID)->useOverlay());
    Defaults::set(SettingsKeys::useOnlyOverlay(), true);
    settle();
    desktop.quitApplication(pid);
    advance(1100);
    // With the setting on, the quit restores nothing: nothing is logged, the conflict flag stays
    // set, and the next detection is logged only once.
    EXPECT_EQ(logged("Flux quit, re-enabling Gamma"), 0u);
    EXPECT_TRUE(manager.gammaAppRunningPreviously);
    EXPECT_TRUE(display(builtinID)->useOverlay()); // until a rebuild or the setting goes off
    desktop.startApplication("org.justgetflux.flux", "f.lux", false);
    advance(1100);
    EXPECT_EQ(logged("Flux detected, disabling Gamma"), 1u);
}

TEST_F(DisplayListTest, ProjectorsAndAirPlayStayOnTheOverlayWhateverTheSetting) {
    const std::vector<DisplayID> ids{plug("EPSON PJ"), plug("AirPlay TV")};
    start();
    for (bool onlyOverlay : {true, false}) {
        Defaults::set(SettingsKeys::useOnlyOverlay(), onlyOverlay);
        settle();
        for (DisplayID id : ids) {
            // useOverlay follows the setting, but supportsGamma stays false either way, so both
            // displays are dimmed through an overlay in each round.
            EXPECT_EQ(display(id)->useOverlay(), onlyOverlay);
            EXPECT_FALSE(display(id)->supportsGamma()) << onlyOverlay;
            display(id)->setBrightness(0.5f);
            advance(20);
            ASSERT_TRUE(overlay(id)) << onlyOverlay;
            EXPECT_NEAR(overlay(id)->contentView()->alphaValue(), 0.43, 1e-6);
            EXPECT_TRUE(desktop.displayServices().isCalibrated(id));
        }
    }
}

// Moving a display to the other way of dimming applies its level again; that is not the
// user's change and must not replace the curve it learnt.
TEST_F(DisplayListTest, SwitchingTheWayOfDimmingRecordsNoCurvePoint) {
    const auto id = plug("LG");
    const SplineMapping learnt{0.5f, 0.25f};
    Defaults::set(SettingsKeys::brightnessSplineMapping(),
                  SplineMappings{{displayUUID(id), learnt}});
    auto& manager = start();
    manager.setBrightness(0.7f);
    // advance(300) lets the level set on the manager reach the display before the way of dimming
    // changes.
    advance(300);
    for (bool onlyOverlay : {true, false}) {
        Defaults::set(SettingsKeys::useOnlyOverlay(), onlyOverlay);
        settle();
        advance(300);
        EXPECT_EQ(Defaults::get(SettingsKeys::brightnessSplineMapping()),
                  (SplineMappings{{display(id)->uuid(), learnt}}));
    }
}

TEST_F(DisplayListTest, AFailedDisplayQueryIsLoggedAtTheFaultLevel) {
    using Query = platform::sim::SimulatedDisplayServices::Query;
    plug("LG");
    // A failing online-displays query leaves the list empty and logs exactly one fault entry.
    desktop.displayServices().injectError(Query::online,
                                          platform::displays::DisplayError::cannotComplete);
    auto& manager = start();
    EXPECT_TRUE(manager.online().get().empty());
    EXPECT_EQ(loggedWhere([](const auto& entry) {
                  return entry.type == LogType::Fault &&
                         entry.text.starts_with("Error on getting online displays: ");
              }),
              1u);
}

} // namespace
