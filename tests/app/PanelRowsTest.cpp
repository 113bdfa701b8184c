#include "AppFixture.hpp"
#include "engine/SettingsKeys.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/sim/DisplaySetup.hpp"

#include <algorithm>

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
    unplug(right);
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

namespace {

// The rows as the panel draws them, read from its view tree.
class PanelRowsFromTheTree : public AppTest {
protected:
    DisplayID plugAs(platform::sim::DisplaySetup spec) {
        spec.size = {1440, 900};
        const auto id = desktop.plugDisplay(spec);
        settle();
        return id;
    }
    static std::string rowOf(DisplayID id) { return "row-" + std::to_string(id); }
    // The ids of the "All displays" slider and the display rows, top to bottom.
    std::vector<std::string> drawnRows() {
        settle();
        auto hosting =
            std::dynamic_pointer_cast<platform::ui::HostingView>(bar().window()->contentView());
        std::vector<std::string> rows;
        forEachNode(hosting->host().root(), [&](const platform::ui::Node& node) {
            const auto id = node.view().explicitId();
            if (id && (*id == "slider-all" || id->starts_with("row-")) &&
                (rows.empty() || rows.back() != *id))
                rows.push_back(*id);
        });
        return rows;
    }
};

TEST_F(PanelRowsFromTheTree, ADummyOfItsOwnCountsForNothingButGetsARowBesideOthers) {
    const auto left = plug("Left", 1, 0);
    plugAs({.name = "Dummy 4K", .serial = 3});
    launchAgain();
    click("statusitem");
    // One ordinary display and the dummy: the ordinary display's row alone.
    EXPECT_EQ(drawnRows(), std::vector<std::string>{rowOf(left)});
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Left"});

    // A second ordinary display: "All displays", then every display in list order, the
    // dummy among them.
    plug("Right", 2, 2880);
    advance(20);
    click("statusitem");
    std::vector<std::string> drawn{"slider-all"};
    std::vector<std::string> names{"All displays"};
    for (const auto& d : DisplayManager::shared().online().get()) {
        drawn.push_back(rowOf(d->id()));
        names.push_back(d->name());
    }
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawnRows(), drawn);
    EXPECT_EQ(rowNames(), names);

    // No display at all: "All displays" alone.
    for (const auto& d : DisplayManager::shared().online().get())
        desktop.unplugDisplay(d->id());
    settleTheDisplays();
    advance(20);
    platform::notify::NotificationCenter::defaultCenter().post("openPopover");
    advance(20);
    ASSERT_TRUE(bar().window());
    EXPECT_EQ(drawnRows(), std::vector<std::string>{"slider-all"});
    EXPECT_EQ(rowNames(), std::vector<std::string>{"All displays"});
}

// A dummy of its own, and, with overlays asked for, both displays of a mirror set (which get
// no overlay) cannot be dimmed.
TEST_F(PanelRowsFromTheTree, ARowThatCannotBeDimmedSaysWhyUnderItsDisabledSlider) {
    Defaults::set(noctavo::SettingsKeys::useOnlyOverlay(), true);
    const auto left = plug("Left", 1, 0);
    const auto right = plug("Right", 2, 1440);
    const auto dummy = plugAs({.name = "Dummy 4K", .serial = 3});
    const auto mirror =
        plugAs({.name = "Mirror", .serial = 4, .mirrorSet = 1, .mirrorsDisplay = left});
    launchAgain();
    click("statusitem");
    const auto firstLines = textFrames("Can't dim brightness when");
    EXPECT_EQ(firstLines.size(), 3u); // the three rows that cannot be dimmed, no other

    struct Case {
        DisplayID id;
        const char* secondLine;
    };
    for (const auto& c :
         {Case{dummy, "display is a dummy"}, Case{mirror, "display is in mirroring mode"},
          Case{left, "display is in mirroring mode"}}) {
        SCOPED_TRACE(c.secondLine);
        const std::string slider = "slider-" + std::to_string(c.id);
        const auto sliderFrame = target(slider);
        const auto row = target(rowOf(c.id));
        // The first line right under the slider, centred on it, inside the row; the second
        // line under it, the two overlapping by 2 points.
        const auto first = std::find_if(firstLines.begin(), firstLines.end(), [&](auto& f) {
            return f.maxY() <= sliderFrame.minY() && f.minY() >= row.minY();
        });
        ASSERT_NE(first, firstLines.end());
        EXPECT_NEAR(first->midX(), sliderFrame.midX(), 0.5);
        auto second = textFrames(c.secondLine);
        std::erase_if(second,
                      [&](auto& f) { return f.minY() < row.minY() || f.maxY() > row.maxY(); });
        ASSERT_EQ(second.size(), 1u);
        EXPECT_NEAR(second[0].maxY(), first->minY() + 2, 1e-9);
        EXPECT_GE(second[0].minY(), row.minY());

        // The slider is disabled: a drag leaves the display where it was.
        drag(slider, 0.3);
        EXPECT_FLOAT_EQ(display(c.id)->brightness().get(), 1.0f);

        const auto rows = state()["rows"];
        const auto shown = std::find_if(rows.begin(), rows.end(),
                                        [&](const auto& r) { return r.value("id", 0u) == c.id; });
        ASSERT_NE(shown, rows.end());
        EXPECT_EQ((*shown)["enabled"], false);
        EXPECT_EQ((*shown)["reason"], std::string("Can't dim brightness when ") + c.secondLine);
    }
    // The rows that can be dimmed say nothing of the kind and follow a drag.
    drag("slider-" + std::to_string(right), 0.3);
    EXPECT_FLOAT_EQ(display(right)->brightness().get(), 0.3f);
}

} // namespace
