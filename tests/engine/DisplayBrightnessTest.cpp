/*
 * Checks how a display's brightness reaches the screen. A display that supports gamma gets its
 * calibrated table scaled by a factor; the others get a click-through black overlay window whose
 * alpha grows as the level falls. The fixture plugs simulated displays, start() makes the manager,
 * and advance and settle move simulated time so that delayed overlay updates and fades run. The
 * tests trace the overlay's alpha, fade and closing, the fall back to the overlay when a table
 * cannot be read, moving between the two ways, and displays whose level is only recorded.
 */
#include "EngineFixture.hpp"
#include "foundation/AnimationPresets.hpp"
#include "platform/displays/DisplayTypes.hpp"

using namespace noctavo;
using namespace noctavo::testing;
using platform::appkit::Color;

namespace {

class DisplayBrightness : public EngineTest {};

TEST_F(DisplayBrightness, GammaDisplayHoldsItsCalibratedTableScaledByTheFactor) {
    const auto id = plug("LG UltraFine");
    start();
    auto d = display(id);
    ASSERT_TRUE(d->supportsGamma());
    d->setBrightness(0.5f);
    // calibratedRed gives the calibrated red channel scaled by the factor expected at level 0.5;
    // the 2e-7 tolerance allows float rounding only.
    const auto expected = calibratedRed(id, 0.6084012f);
    const auto current = currentRed(id);
    ASSERT_EQ(current.size(), expected.size());
    for (size_t i = 0; i < current.size(); ++i) {
        EXPECT_NEAR(current[i], expected[i], 2e-7f) << i;
    }
    ASSERT_TRUE(d->lastGammaTable());
    // The last table records the requested level, not the factor it was scaled by.
    EXPECT_EQ(d->lastGammaTable()->brightness, 0.5);
    EXPECT_FALSE(overlay(id));
    EXPECT_TRUE(windowController(id, WindowKind::gamma)); // the helper window was refreshed
}

TEST_F(DisplayBrightness, WithApplyOffTheValueIsOnlyPublishedAndRecorded) {
    const auto id = plug("LG UltraFine");
    auto& manager = start();
    auto d = display(id);
    // With apply() set to false, setBrightness leaves the gamma table calibrated but the manager
    // still records the level under the display's UUID.
    d->apply() = false;
    d->setBrightness(0.5f);
    settle();
    EXPECT_TRUE(desktop.displayServices().isCalibrated(id));
    EXPECT_EQ(manager.lastBrightness.at(d->uuid()), 0.5f);
}

TEST_F(DisplayBrightness, OverlayDarkensAClickThroughBlackWindowOverTheWholeScreen) {
    const auto id = plug("Écran AirPlay");
    start();
    auto d = display(id);
    ASSERT_FALSE(d->supportsGamma());
    ASSERT_TRUE(overlay(id)); // made at creation, almost transparent
    EXPECT_DOUBLE_EQ(overlay(id)->contentView()->alphaValue(), 0.01);

    d->setBrightness(0.5f);
    advance(20);
    auto window = overlay(id);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->level(), platform::displays::kShieldingWindowLevel);
    EXPECT_TRUE(window->ignoresMouseEvents());
    EXPECT_EQ(window->frame(), screenForDisplayID(id)->frame());
    const auto& content = *window->contentView();
    // Overlay alpha is 0.01 + 0.84 * (1 - level): at level 0.5 that is 0.01 + 0.42 = 0.43.
    EXPECT_NEAR(content.alphaValue(), 0.43, 1e-6);
    EXPECT_EQ(content.layer()->backgroundColor, Color::black());
    auto fade = content.layer()->transitionForKey(platform::appkit::kTransitionKey);
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->type, "fade");
    EXPECT_EQ(fade->subtype, "fromTop");
    EXPECT_DOUBLE_EQ(fade->duration, 0.6);
    EXPECT_EQ(fade->timingFunction, kelvara::CAMediaTimingFunction::easeOutQuart());
    EXPECT_TRUE(desktop.displayServices().isCalibrated(id)); // gamma untouched
}

// A scaled copy of a table that could not be read is never written, so the display takes the
// overlay way, where it was made and after another application gave the gamma way back.
TEST_F(DisplayBrightness, ADisplayWhoseTableCannotBeReadIsDimmedThroughItsOverlay) {
    platform::sim::DisplaySetup spec;
    spec.name = "LG Broken";
    spec.vendor = 0x1E6D;
    // The table cannot be read, so the display keeps gamma support by default while
    // supportsGamma() reports false.
    spec.gammaReadable = false;
    const auto id = desktop.plugDisplay(spec);
    start();
    auto d = display(id);
    ASSERT_TRUE(d->supportsGammaByDefault());
    EXPECT_FALSE(d->supportsGamma());
    EXPECT_TRUE(d->canChangeBrightness().get());
    EXPECT_FALSE(d->disabledReason().get());
    // In the second round, switchDimming(false) asks for the gamma way again, yet the display
    // stays on the overlay; at 0.3 the alpha is 0.01 + 0.84 * 0.7 = 0.598.
    for (const bool switchedBack : {false, true}) {
        if (switchedBack) {
            d->switchDimming(false);
            EXPECT_FALSE(d->supportsGamma());
        }
        d->setBrightness(switchedBack ? 0.3f : 0.5f);
        advance(20);
        ASSERT_TRUE(overlay(id)) << switchedBack;
        EXPECT_NEAR(overlay(id)->contentView()->alphaValue(),
                    0.01 + 0.84 * (switchedBack ? 0.7 : 0.5), 1e-6);
    }
}

TEST_F(DisplayBrightness, SmallOverlayStepsApplyAtOnce) {
    const auto id = plug("AirPlay TV");
    start();
    auto d = display(id);
    d->setBrightness(0.98f);
    advance(20);
    auto& content = *overlay(id)->contentView();
    // Going from the creation alpha 0.01 to 0.0268 is a small change, so it is set with no fade
    // transition.
    EXPECT_NEAR(content.alphaValue(), 0.01 + 0.84 * 0.02, 1e-6);
    EXPECT_FALSE(content.layer()->transitionForKey(platform::appkit::kTransitionKey));
}

TEST_F(DisplayBrightness, OverlayClosesWhenPracticallyUndimmed) {
    const auto id = plug("AirPlay TV");
    start();
    auto d = display(id);
    d->setBrightness(0.5f);
    advance(20);
    d->setBrightness(0.99f); // a large step: fades, then closes after the fade
    advance(20);
    EXPECT_TRUE(overlay(id));
    // 610 ms more outlasts the 0.6 s fade, after which the overlay window is gone.
    advance(610);
    EXPECT_FALSE(overlay(id));

    d->setBrightness(0.98f);
    advance(20);
    ASSERT_TRUE(overlay(id));
    d->setBrightness(0.99f); // a small step closes at once
    advance(20);
    EXPECT_FALSE(overlay(id));
}

TEST_F(DisplayBrightness, ResetAndReapplyMovesADisplayToItsNewWay) {
    const auto id = plug("LG UltraFine");
    start();
    auto d = display(id);
    d->setBrightness(0.3f);
    // switchDimming(true) moves a gamma display to the overlay: its table goes back to calibrated
    // and level 0.3 is applied again as alpha 0.598.
    d->switchDimming(true);
    advance(20);
    EXPECT_TRUE(desktop.displayServices().isCalibrated(id));
    ASSERT_TRUE(overlay(id));
    EXPECT_NEAR(overlay(id)->contentView()->alphaValue(), 0.01 + 0.84 * 0.7, 1e-6);
    EXPECT_FLOAT_EQ(d->brightness().get(), 0.3f);
}

TEST_F(DisplayBrightness, GammaHelperDotAlternates) {
    const auto id = plug("LG UltraFine");
    start();
    auto d = display(id);
    d->refreshGammaWindow();
    auto gamma = std::dynamic_pointer_cast<GammaViewController>(
        windowController(id, WindowKind::gamma)->window()->contentViewController());
    // Each refresh toggles the dot's alpha, so two refreshes return it to the first value.
    const double first = gamma->dot->alphaValue();
    d->refreshGammaWindow();
    EXPECT_NE(gamma->dot->alphaValue(), first);
    d->refreshGammaWindow();
    EXPECT_EQ(gamma->dot->alphaValue(), first);
    EXPECT_EQ(windowController(id, WindowKind::gamma)->window()->level(), 1000);
}

TEST_F(DisplayBrightness, NewDisplayTakesItsBrightnessFromALeftoverOverlay) {
    const auto id = plug("AirPlay TV");
    start();
    display(id)->setBrightness(0.5f);
    advance(20);
    // A second Display for the same ID reads its level back from the overlay left on screen: alpha
    // 0.43 gives 0.5.
    auto again = Display::make(DisplayManager::shared(), id);
    EXPECT_FLOAT_EQ(again->brightness().get(), 0.5f);
    EXPECT_EQ(overlay(id)->contentView()->alphaValue(), 0.43); // the same window, untouched
}

TEST_F(DisplayBrightness, MirroredDisplaysAndDummiesWithoutGammaNeverGetAnOverlay) {
    platform::sim::DisplaySetup primary;
    primary.name = "LG Primary";
    primary.mirrorSet = 1;
    const auto primaryID = desktop.plugDisplay(primary);
    platform::sim::DisplaySetup mirror;
    mirror.serial = 1337; // Sidecar, by its serial: no gamma
    mirror.mirrorSet = 1;
    mirror.mirrorsDisplay = primaryID;
    const auto mirrorID = desktop.plugDisplay(mirror);
    const auto dummyID = plug("Dummy 1080p");
    auto& manager = start();
    // Neither display supports gamma, yet neither gets an overlay: setBrightness only records the
    // level, and the table stays calibrated.
    for (DisplayID id : {mirrorID, dummyID}) {
        auto d = display(id);
        ASSERT_FALSE(d->supportsGamma());
        d->setBrightness(0.5f);
        settle();
        advance(20);
        EXPECT_FALSE(overlay(id));
        EXPECT_TRUE(desktop.displayServices().isCalibrated(id));
        EXPECT_EQ(manager.lastBrightness.at(d->uuid()), 0.5f); // only recorded
    }
}

} // namespace
