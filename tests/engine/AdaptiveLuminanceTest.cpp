#include "LumaFixture.hpp"

#include <cmath>
#include <functional>

using namespace noctavo;
using namespace noctavo::testing;
using platform::capture::CaptureError;
using platform::capture::FrameStatus;
using platform::sim::OtherWindows;

namespace {

class AdaptiveLuminance : public LumaTest {
protected:
    // Adaptation on for one display at `level`, measuring the wallpaper (luma 100) as its
    // reference.
    DisplayPtr adapting(float level = 0.5f) {
        id = plugPlain(100);
        start();
        shown = display(id);
        shown->setBrightness(level);
        settle();
        setAdaptation(true);
        advance(1200); // past the pause that the first brightness value starts
        return shown;
    }

    DisplayID id = 0;
    DisplayPtr shown;
};

TEST_F(AdaptiveLuminance, TheFirstMeasurementBecomesTheReferenceAndChangesNothing) {
    adapting();
    ASSERT_EQ(running(), 1u);
    const auto luma = measurer(id);
    ASSERT_TRUE(luma);
    EXPECT_FLOAT_EQ(luma->luminance, 100);
    EXPECT_FLOAT_EQ(shown->brightness().get(), 0.5f);
    EXPECT_EQ(walksLogged(), 0u);
}

TEST_F(AdaptiveLuminance, ACapturedDisplayIsAFifthOfItsSizeInPointsAtThreeFramesASecond) {
    adapting();
    const auto streams = capture.runningStreams();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]->configuration().width, 302);
    EXPECT_EQ(streams[0]->configuration().height, 196);
    EXPECT_FALSE(streams[0]->configuration().showsCursor);
    const auto before = streams[0]->framesDelivered();
    advance(1000);
    EXPECT_EQ(streams[0]->framesDelivered() - before, 3u);
}

// u = 0.5, d = 0.5, R = 100, L = 200: t = 0.5 - 100 × √0.5 / 500 = 0.3586, walked in steps of
// 0.01 every 60 ms, then set exactly.
TEST_F(AdaptiveLuminance, BrightContentWalksTheLevelDownInHundredthsEverySixtyMilliseconds) {
    adapting();
    BrightnessRecord record;
    record.follow(*shown);
    cover(200);
    ASSERT_TRUE(advanceUntil([] { return walksLogged() == 1; }, 400));
    capture.faults().frameStatus = FrameStatus::idle; // no newer target meanwhile
    advance(1500);

    EXPECT_EQ(logged("Luma Brightness for " + shown->description() + ": 0.500 -> 0.359"), 1u);
    ASSERT_EQ(record.entries.size(), 16u);
    for (size_t k = 0; k < 15; ++k) {
        EXPECT_FLOAT_EQ(record.entries[k].value, static_cast<float>(0.5 - 0.01 * k)) << k;
        EXPECT_DOUBLE_EQ(record.entries[k].atMs - record.entries[0].atMs, 60.0 * k) << k;
    }
    const float target = 0.5f - 100.0f / (500.0f / std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(record.entries[15].value, target);
    EXPECT_DOUBLE_EQ(record.entries[15].atMs - record.entries[14].atMs, 60.0);
    EXPECT_EQ(desktop.displayServices().currentTable(id)->red,
              shown->defaultGammaTable().adjust(target).red);
    EXPECT_FALSE(measurer(id)->adjustingLuma);
    EXPECT_FALSE(measurer(id)->currentTaskID);
}

TEST_F(AdaptiveLuminance, DarkContentWalksTheLevelBackUp) {
    adapting();
    const int white = cover(255);
    advance(3000);
    const float dimmed = shown->brightness().get();
    ASSERT_LT(dimmed, 0.45f);
    OtherWindows::shared().close(white);
    cover(0);
    advance(3000);
    EXPECT_GT(shown->brightness().get(), 0.6f);
    EXPECT_GE(walksLogged(), 2u);
}

TEST_F(AdaptiveLuminance, TheWalkTeachesTheCurveNothing) {
    adapting();
    const auto learnt = platform::defaults::Defaults::get(SettingsKeys::brightnessSplineMapping());
    cover(255);
    advance(4000);
    ASSERT_LT(shown->brightness().get(), 0.45f);
    EXPECT_EQ(platform::defaults::Defaults::get(SettingsKeys::brightnessSplineMapping()), learnt);
}

TEST_F(AdaptiveLuminance, AUserChangePausesMeasuringForHalfASecondAndResetsTheReference) {
    adapting();
    const auto luma = measurer(id);
    ASSERT_TRUE(luma);
    ASSERT_EQ(running(), 1u);
    const auto stream = capture.runningStreams().front();
    shown->setBrightness(0.7f); // the user's slider
    settle();
    cover(255);
    const auto frames = stream->framesDelivered();
    advance(450);
    EXPECT_GT(stream->framesDelivered(), frames); // frames arrived, none was measured
    EXPECT_FLOAT_EQ(luma->luminance, 0);
    EXPECT_TRUE(luma->adjustingBrightness);
    advance(400);
    EXPECT_FALSE(luma->adjustingBrightness);
    EXPECT_FLOAT_EQ(luma->luminance, 255); // the white content is the new reference
    EXPECT_FLOAT_EQ(*luma->brightness, 0.7f);
    EXPECT_FLOAT_EQ(shown->brightness().get(), 0.7f);
    EXPECT_EQ(walksLogged(), 0u);
}

TEST_F(AdaptiveLuminance, AUserChangeDuringAWalkEndsTheWalk) {
    adapting();
    cover(255);
    ASSERT_TRUE(advanceUntil([] { return walksLogged() == 1; }, 400));
    advance(130);
    // A change while walking only ends the walk; frames stop so that no newer target follows.
    capture.faults().frameStatus = FrameStatus::idle;
    shown->setBrightness(0.8f);
    advance(300);
    EXPECT_FLOAT_EQ(shown->brightness().get(), 0.8f);
    const auto luma = measurer(id);
    ASSERT_TRUE(luma);
    EXPECT_FALSE(luma->smoothTask());
    EXPECT_FALSE(luma->adjustingLuma);
    EXPECT_TRUE(luma->cancelledTasks.empty());
}

// A newer target replaces the walk under way; no walk's id is kept once it has ended.
TEST_F(AdaptiveLuminance, ANewerTargetReplacesTheWalkAndNoIdIsKept) {
    adapting();
    cover(255);
    advance(5000);
    const auto luma = measurer(id);
    ASSERT_TRUE(luma);
    EXPECT_GE(walksLogged(), 2u);
    EXPECT_TRUE(luma->cancelledTasks.empty());
    EXPECT_FALSE(luma->smoothTask());
}

// The walk to 0.4547 writes 0.50 ... 0.46 and sleeps once more before its end; a darker
// measurement then replaces it. The old walk ends there: it neither sets its own target nor
// stops the new walk, which goes on from 0.46 to its own target.
TEST_F(AdaptiveLuminance, AWalkReplacedDuringItsLastSleepLeavesTheNewWalkAlone) {
    adapting();
    capture.faults().frameStatus = FrameStatus::idle; // the test measures by hand
    const auto luma = measurer(id);
    ASSERT_TRUE(luma);
    luma->adapt(132);
    advance(270);
    ASSERT_FLOAT_EQ(shown->brightness().get(), 0.46f);
    const float now = shown->brightness().get();
    const float target = 0.5f - (0.0f - 100.0f) / (500.0f / std::sqrt(now));
    luma->adapt(0);
    advance(2000);
    EXPECT_FLOAT_EQ(shown->brightness().get(), target);
    EXPECT_EQ(walksLogged(), 2u);
    EXPECT_FALSE(luma->smoothTask());
    EXPECT_TRUE(luma->cancelledTasks.empty());
}

TEST_F(AdaptiveLuminance, AnOverlayDisplayJumpsStraightToTheTarget) {
    platform::defaults::Defaults::set(SettingsKeys::useOnlyOverlay(), true);
    adapting();
    ASSERT_FALSE(shown->supportsGamma());
    BrightnessRecord record;
    record.follow(*shown);
    cover(200);
    ASSERT_TRUE(advanceUntil([] { return walksLogged() == 1; }, 400));
    settle();
    ASSERT_FALSE(record.entries.empty());
    EXPECT_FLOAT_EQ(record.entries.front().value, 0.5f - 100.0f / (500.0f / std::sqrt(0.5f)));
    advance(3000);
    const auto luma = measurer(id);
    ASSERT_TRUE(luma);
    EXPECT_TRUE(luma->cancelledTasks.empty()); // the overlay path kept no id either
    EXPECT_FALSE(luma->adjustingLuma);
}

// The target for a measurement against the reference 100, with the user's level u and the
// display at d: u - (L - 100) × √d / 500, clamped to 0...1, no walk within 0.005 of d.
TEST_F(AdaptiveLuminance, TargetsFollowTheMeasurementAroundTheUsersLevel) {
    struct Case {
        const char* name;
        float user, display, measured, expected;
        size_t walks;
    };
    const std::vector<Case> cases{
        {"within the dead band", 0.5f, 0.5f, 103, 0.5f, 0},
        {"far darker content clamps at 1", 0.98f, 0.98f, 0, 1.0f, 1},
        {"a display driven to 0 goes back to the user's level", 0.5f, 0.0f, 200, 0.5f, 1},
        {"far brighter content clamps at 0", 0.05f, 0.05f, 255, 0.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!shown) {
            adapting(c.user);
        }
        capture.faults().frameStatus = FrameStatus::idle; // the test measures by hand
        shown->setBrightness(c.user);
        advance(600); // the user's change: the pause passes
        const auto luma = measurer(id);
        ASSERT_TRUE(luma);
        luma->adapt(100);          // the reference
        if (c.display != c.user) { // as a walk of its own would have left it
            luma->skipNextBrightnessObservation = true;
            shown->setBrightness(c.display, BrightnessSource::system);
            settle();
        }
        const size_t before = walksLogged();
        luma->adapt(c.measured);
        advance(4000); // the longest walk here, 0 to 0.5, takes 51 steps
        EXPECT_EQ(walksLogged() - before, c.walks);
        EXPECT_FLOAT_EQ(shown->brightness().get(), c.expected);
    }
}

TEST_F(AdaptiveLuminance, FramesThatCannotBeMeasuredAreDropped) {
    using Faults = platform::sim::SimulatedScreenCapture::Faults;
    const std::vector<std::pair<const char*, std::function<void(Faults&)>>> cases{
        {"invalid", [](Faults& f) { f.invalidSamples = true; }},
        {"without attachments", [](Faults& f) { f.noAttachments = true; }},
        {"incomplete", [](Faults& f) { f.frameStatus = FrameStatus::blank; }},
        {"without a picture", [](Faults& f) { f.noImageBuffer = true; }},
        {"with a short luma plane", [](Faults& f) { f.shortLumaPlane = true; }},
    };
    adapting();
    for (const auto& [name, inject] : cases) {
        inject(capture.faults());
        const int white = cover(255);
        advance(1000);
        EXPECT_EQ(walksLogged(), 0u) << name;
        OtherWindows::shared().close(white);
        capture.faults() = {};
        advance(400);
    }
    EXPECT_GE(loggedStartingWith("Luma plane refused: "), 2u);
    EXPECT_FLOAT_EQ(shown->brightness().get(), 0.5f);
}

// Padding bytes, whatever they hold, are not part of the picture.
TEST_F(AdaptiveLuminance, RowPaddingIsNotMeasured) {
    capture.faults().rowPadding = 24;
    capture.faults().paddingByte = 255;
    adapting();
    EXPECT_FLOAT_EQ(measurer(id)->luminance, 100);
}

TEST_F(AdaptiveLuminance, IncompleteFramesAreNotMeasured) {
    capture.faults().frameStatus = FrameStatus::idle;
    adapting();
    EXPECT_FLOAT_EQ(measurer(id)->luminance, 0);
    capture.faults().frameStatus = FrameStatus::complete;
    advance(400);
    EXPECT_FLOAT_EQ(measurer(id)->luminance, 100);
}

} // namespace
