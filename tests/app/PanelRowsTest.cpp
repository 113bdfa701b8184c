#include "AppFixture.hpp"
#include "engine/SettingsKeys.hpp"
#include "platform/defaults/UserDefaults.hpp"

using namespace noctavo;
using namespace noctavo::testing;
namespace Defaults = platform::defaults::Defaults;
using platform::defaults::PlistValue;
using platform::defaults::UserDefaults;

namespace {

// Two displays side by side, the panel open.
class PanelRows : public TwoDisplaysPanelTest {
protected:
    std::optional<PlistValue> storedCurves() {
        return UserDefaults::standard().object("brightnessSplineMapping");
    }
};

TEST_F(PanelRows, AllDisplaysComesFirstThenEachDisplay) {
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"All displays", "Left", "Right"}));
    const auto rows = state()["rows"];
    EXPECT_EQ(rows[0]["exclude"], nullptr);
    EXPECT_EQ(rows[1]["exclude"]["excluded"], false);
    // The rows stack top to bottom in that order.
    EXPECT_GT(target("slider-all").minY(), target("slider-" + std::to_string(left)).maxY());
    EXPECT_GT(target("slider-" + std::to_string(left)).minY(),
              target("slider-" + std::to_string(right)).maxY());
}

TEST_F(PanelRows, DraggingAllDisplaysMovesBothDisplays) {
    drag("slider-all", 0.5);
    EXPECT_FLOAT_EQ(state()["master"].get<float>(), 0.5f);
    for (auto id : {left, right}) {
        EXPECT_FLOAT_EQ(display(id)->brightness().get(), 0.5f);
        EXPECT_EQ(currentRed(id), calibratedRed(id, gammaFactor(0.5f)));
    }
}

TEST_F(PanelRows, WithOverlaysTheDragDimsThroughTheOverlays) {
    Defaults::set(noctavo::SettingsKeys::useOnlyOverlay(), true);
    advance(50);
    drag("slider-all", 0.5);
    advance(1000);
    for (auto id : {left, right}) {
        auto shade = windowController(id, WindowKind::shade);
        ASSERT_TRUE(shade && shade->window()) << id;
        EXPECT_TRUE(shade->window()->isVisible());
        EXPECT_GT(shade->window()->alphaValue(), 0.0);
        EXPECT_EQ(currentRed(id), calibratedRed(id));
    }
}

TEST_F(PanelRows, ARowsSliderMovesOnlyItsDisplayAndRecordsTheCurvePoint) {
    drag("slider-" + std::to_string(left), 0.25);
    EXPECT_FLOAT_EQ(display(left)->brightness().get(), 0.25f);
    EXPECT_FLOAT_EQ(display(right)->brightness().get(), 1.0f);
    EXPECT_EQ(currentRed(right), calibratedRed(right));
    advance(300);
    const auto curves = storedCurves();
    ASSERT_TRUE(curves);
    const auto& dictionary = std::get<PlistValue::Dictionary>(curves->storage());
    ASSERT_EQ(dictionary.size(), 1u);
    EXPECT_EQ(dictionary.begin()->first, display(left)->uuid());
}

TEST_F(PanelRows, ResetWritesEmptyCurvesFirstThenSetsTheFollowersToTheMaster) {
    drag("slider-all", 0.6);
    advance(300);
    drag("slider-" + std::to_string(left), 0.2);
    advance(300);
    display(right)->setExcluded(true);
    display(right)->setBrightness(0.9f);
    advance(300);
    std::vector<float> leftAtReset;
    auto token = Defaults::publisher(noctavo::SettingsKeys::brightnessSplineMapping())
                     .sink([&](const auto& change) {
                         if (change.newValue.empty())
                             leftAtReset.push_back(display(left)->brightness().get());
                     });
    hover("slider-all"); // the reset button shows while the pointer is over the row
    click("reset");
    ASSERT_EQ(leftAtReset.size(), 1u);
    EXPECT_FLOAT_EQ(leftAtReset[0], 0.2f); // the curves were emptied before the displays moved
    EXPECT_FLOAT_EQ(display(left)->brightness().get(), 0.6f);
    EXPECT_FLOAT_EQ(display(right)->brightness().get(), 0.9f); // excluded: kept
    EXPECT_EQ(storedCurves(), PlistValue(PlistValue::Dictionary{}));
}

TEST_F(PanelRows, TheExcludeButtonTogglesTheExclusion) {
    const std::string exclude = "exclude-" + std::to_string(left);
    click(exclude);
    EXPECT_TRUE(display(left)->excluded().get());
    EXPECT_EQ(state()["rows"][1]["exclude"]["excluded"], true);
    drag("slider-all", 0.4);
    EXPECT_FLOAT_EQ(display(left)->brightness().get(), 1.0f);
    EXPECT_FLOAT_EQ(display(right)->brightness().get(), 0.4f);
}

TEST_F(PanelRows, OneDisplayShowsOnlyItsRowWithoutExcludeButton) {
    desktop.unplugDisplay(right);
    settle();
    advance(20);
    click("statusitem");
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Left"});
    EXPECT_EQ(state()["rows"][0]["exclude"], nullptr);
    EXPECT_FALSE(targetFrame(app, "exclude-" + std::to_string(left)));
}

} // namespace

namespace {

TEST_F(PanelRows, ScrollingOverARestingPointerMovesTheSlider) {
    const std::string slider = "slider-" + std::to_string(left);
    hover(slider);
    advance(300);
    desktop.scroll(0, -5);
    advance(30);
    EXPECT_FLOAT_EQ(display(left)->brightness().get(), 0.95f);
}

} // namespace
