#include "AppFixture.hpp"
#include "app/GalleryCommand.hpp"
#include "platform/sim/Console.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "tests/platform/render/SamePixels.hpp"

#include <sstream>

using namespace noctavo;
using namespace noctavo::testing;

namespace {

// The application's console commands, run as the program runs them.
class ApplicationCommands : public AppTest {
protected:
    std::istringstream in;
    std::ostringstream out;
    platform::sim::Console console{in, out};

    DisplayID right = 0;

    void SetUp() override {
        AppTest::SetUp();
        plug("Left", 1, 0);
        right = plug("Right", 2, 1440);
        launchAgain();
        addApplicationCommands(console, app);
        addGalleryCommand(console);
    }
    std::string run(const std::string& line) {
        auto text = console.run(line);
        settle();
        return text;
    }
    // What the desktop shows where the panel is, at 2x.
    platform::render::Image panelPicture() {
        const auto frame = bar().window()->frame();
        const double top = desktop.displayServices().primaryHeight() - frame.maxY();
        return platform::sim::DesktopPicture::renderRegion(
            platform::Rect::make(frame.minX(), top, frame.width(), frame.height()), 2);
    }
};

TEST_F(ApplicationCommands, DriveThePanelAndReportItsState) {
    EXPECT_EQ(run("click statusitem"), "");
    auto state = nlohmann::json::parse(run("state"));
    EXPECT_TRUE(state["panel"]["shown"]);
    EXPECT_EQ(state["rows"].size(), 3u);
    EXPECT_EQ(run("drag slider-all 0.25"), "");
    EXPECT_FLOAT_EQ(nlohmann::json::parse(run("state"))["master"].get<float>(), 0.25f);
    EXPECT_EQ(run("click settings"), "");
    EXPECT_TRUE(nlohmann::json::parse(run("state"))["settingsShown"]);
    run("click 100,100");
    run("type cmd-w");
    state = nlohmann::json::parse(run("state"));
    EXPECT_FALSE(state["settingsShown"]);
    EXPECT_FALSE(state["panel"]["shown"]);
    run("click statusitem");
    run("hover slider-all");
    advance(300);
    run("scroll -3");
    advance(100);
    EXPECT_LT(nlohmann::json::parse(run("state"))["master"].get<float>(), 0.25f);
    run("appearance dark");
    EXPECT_EQ(desktop.windowServer().systemAppearance().name,
              platform::appkit::Appearance::darkAqua);
}

// After a drag the pointer rests where the drag ended; at the middle that is where `hover`
// puts it, and the slider still takes the wheel.
TEST_F(ApplicationCommands, HoverMakesASliderTakeTheWheelWhereverTheDragLeftThePointer) {
    run("click statusitem");
    for (const char* fraction : {"0.5", "0.4", "0.6"}) {
        SCOPED_TRACE(fraction);
        run(std::string("drag slider-all ") + fraction);
        advance(300);
        run("hover slider-all");
        advance(300);
        run("scroll -3");
        advance(100);
        EXPECT_FLOAT_EQ(nlohmann::json::parse(run("state"))["master"].get<float>(),
                        std::stof(fraction) - 0.03f);
    }
}

TEST_F(ApplicationCommands, RefuseWhatTheyCannotMean) {
    struct Case {
        const char* line;
        const char* answer;
    };
    for (const auto& c : {Case{"click quit", "click: nothing named quit is on screen\n"},
                          Case{"drag statusitem 1.5", "drag: TO must be a number"},
                          Case{"type cmd-", "type: COMBINATION must end in a key name"},
                          Case{"type hyper-w", "type: COMBINATION takes the modifiers"},
                          Case{"appearance purple", "appearance: MODE must be light or dark"},
                          Case{"click 1e9,0", "click: nothing named 1e9,0 is on screen\n"},
                          Case{"gallery shw", "gallery: WHAT must be show, hide or a file name "
                                              "ending in .png (got shw)\n"}}) {
        EXPECT_EQ(run(c.line).rfind(c.answer, 0), 0u) << c.line << " -> " << run(c.line);
    }
    EXPECT_EQ(terminations, 0);
}

// What shows while the pointer rests on a control of the panel goes when the pointer leaves
// the panel straight for the desktop: a row's exclude button, the close button's cross (with
// the icon hidden). The panel then looks as it did before the pointer came.
TEST_F(ApplicationCommands, AHoverLookEndsWhenThePointerLeavesThePanelForTheDesktop) {
    struct Case {
        std::string control;
        bool iconHidden;
    };
    for (const auto& c : {Case{"slider-" + std::to_string(right), false}, Case{"close", true}}) {
        SCOPED_TRACE(c.control);
        if (c.iconHidden) {
            run("hover 720,450"); // the panel opens here, away from the desktop's corner
            platform::defaults::Defaults::set(kelvara::SettingsKeys::hideMenubarIcon(), true);
            advance(1000);
        } else {
            run("click statusitem");
        }
        ASSERT_TRUE(panelShown());
        const auto rest = [this](const std::string& where) {
            run("hover " + where);
            advance(300);
            return panelPicture();
        };
        const auto before = rest("100,100");
        EXPECT_FALSE(platform::render::samePixels(before.surface(), rest(c.control).surface()))
            << "the hover shows";
        EXPECT_TRUE(platform::render::samePixels(before.surface(), rest("100,100").surface()));
    }
}

// A click at a point on no screen still goes there, and says so, as `pointer` does.
TEST_F(ApplicationCommands, AClickOnNoScreenSaysSo) {
    EXPECT_EQ(run("click 100,100"), "");
    EXPECT_EQ(run("click 5000,-300"),
              "click: on no screen (displays lists where the screens are)\n");
    EXPECT_EQ(desktop.pointer(), (platform::Point{5000, -300}));
}

} // namespace
