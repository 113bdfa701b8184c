#include "AppFixture.hpp"
#include "platform/appkit/URLOpening.hpp"
#include "tests/support/OwnProcess.hpp"

using namespace noctavo;
using namespace noctavo::testing;
namespace Defaults = platform::defaults::Defaults;
using platform::Point;
using platform::Rect;

namespace {

// The primary screen is 1440 x 900 points with a menu bar of 25 at its top.
const Rect kVisible = Rect::make(0, 0, 1440, 875);

void expectInside(const Rect& frame, const Rect& room) {
    EXPECT_GE(frame.minX(), room.minX());
    EXPECT_LE(frame.maxX(), room.maxX());
    EXPECT_GE(frame.minY(), room.minY());
    EXPECT_LE(frame.maxY(), room.maxY());
}

// As many displays side by side as the parameter says: their rows are far taller than a
// screen.
class PanelReach : public AppTest, public ::testing::WithParamInterface<int> {
protected:
    std::vector<DisplayID> ids;

    void SetUp() override {
        AppTest::SetUp();
        for (int i = 0; i < GetParam(); ++i)
            ids.push_back(plug("Display " + std::to_string(i + 1), i + 1, 1440.0 * i));
        launchAgain();
    }
    Rect panel() { return bar().window()->frame(); }
};

// Quitting ends the program, whatever lives as long as it does included: the test is a process
// of its own.
TEST_P(PanelReach, UnderTheItemThePanelStaysOnTheScreenWithSettingsAndQuitInReach) {
    testsupport::inProcessOfItsOwn([&] {
        click("statusitem");
        ASSERT_TRUE(panelShown());
        expectInside(panel(), kVisible);
        EXPECT_EQ(panel().maxY(), kVisible.maxY() - 1); // one point below the visible top
        expectInside(target("settings"), panel());
        expectInside(target("quit"), panel());
        click("settings");
        EXPECT_TRUE(state()["settingsShown"]);
        clickAt({panel().midX(), panel().maxY() - 30}); // closes the settings, not the panel
        ASSERT_FALSE(state()["settingsShown"]);
        click("quit");
        EXPECT_EQ(terminations, 1);
    });
}

TEST_P(PanelReach, TheRowsScrollUnderTheWheelAndTheBarStays) {
    click("statusitem");
    const std::string last = "slider-" + std::to_string(ids.back());
    const Rect settings = target("settings");
    EXPECT_FALSE(targetFrame(app, last)); // laid out below the bottom of the screen
    // The wheel over the first row's top, far down: the rows move to their end.
    const Rect first = target("row-" + std::to_string(ids.front()));
    desktop.movePointer({first.midX(), first.maxY() - 5});
    desktop.mouseEvent(platform::appkit::EventType::mouseMoved);
    desktop.scroll(0, -500);
    settle();
    EXPECT_EQ(target("settings"), settings);
    expectInside(target(last), panel());
    EXPECT_GT(target(last).minY(), settings.maxY());
    drag(last, 0.5);
    EXPECT_FLOAT_EQ(display(ids.back())->brightness().get(), 0.5f);
    // The wheel back up brings the first rows back.
    desktop.scroll(0, 500);
    settle();
    expectInside(target("slider-all"), panel());
}

// A slider that takes the wheel keeps it: the rows around it stay where they are.
TEST_P(PanelReach, TheWheelOverASliderMovesTheSliderAndNotTheRows) {
    click("statusitem");
    const Rect slider = target("slider-all");
    hover("slider-all");
    advance(250); // the slider listens once the pointer has rested on it
    for (int click = 0; click < 3; ++click) {
        desktop.scroll(0, -1);
        advance(25);
    }
    settle();
    EXPECT_EQ(target("slider-all"), slider);
    EXPECT_NEAR(state()["master"].get<double>(), 0.97, 1e-6);
    // Off the slider the wheel scrolls the rows again.
    const Rect title = target("row-" + std::to_string(ids.front()));
    desktop.movePointer({title.midX(), title.maxY() - 5});
    desktop.mouseEvent(platform::appkit::EventType::mouseMoved);
    advance(250);
    desktop.scroll(0, -3);
    settle();
    EXPECT_EQ(target("slider-all").minY(), slider.minY() + 30);
}

INSTANTIATE_TEST_SUITE_P(Displays, PanelReach, ::testing::Values(8, 16));

// Displays stacked under the primary one: what the rows lay out below their bottom edge lies
// on a screen all the same. The console reaches a row's slider only where the rows show it.
TEST_F(AppTest, TheConsoleReachesOnlyTheSlidersTheRowsShow) {
    std::vector<DisplayID> ids;
    for (int i = 0; i < 16; ++i) {
        ids.push_back(plug("Display " + std::to_string(i + 1), i + 1, 0, 900.0 * i));
    }
    launchAgain();
    click("statusitem");
    const Rect settings = target("settings");
    const Rect panel = bar().window()->frame();
    int reached = 0;
    for (const auto id : ids) {
        if (const auto slider = targetFrame(app, "slider-" + std::to_string(id))) {
            EXPECT_GT(slider->minY(), settings.maxY()) << id;
            EXPECT_LT(slider->maxY(), panel.maxY()) << id;
            ++reached;
        }
    }
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 16);
}

// With the icon hidden the panel opens centred on the pointer, moved as little as it takes to
// stay on the screen, whatever the number of displays.
class PanelOnThePointer : public PanelReach {};

TEST_P(PanelOnThePointer, StaysOnTheScreenWithThePointerInEachCorner) {
    Defaults::set(kelvara::SettingsKeys::hideMenubarIcon(), true);
    settle();
    struct Corner {
        Point pointer;
        bool left, bottom; // the edges the panel meets
    };
    for (const auto& c : {Corner{{1, 1}, true, true}, Corner{{1439, 1}, false, true},
                          Corner{{1, 874}, true, false}, Corner{{1439, 874}, false, false}}) {
        SCOPED_TRACE(std::to_string(c.pointer.x) + "," + std::to_string(c.pointer.y));
        bar().hidePopover();
        desktop.movePointer(c.pointer);
        platform::appkit::Application::shared().activate(true);
        settle();
        ASSERT_TRUE(panelShown());
        const Rect frame = panel();
        expectInside(frame, kVisible);
        EXPECT_EQ(c.left ? frame.minX() : frame.maxX(), c.left ? 0 : 1440);
        EXPECT_EQ(c.bottom ? frame.minY() : frame.maxY(), c.bottom ? 0 : 875);
        expectInside(target("quit"), frame);
        expectInside(target("close"), frame);
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, PanelOnThePointer, ::testing::Values(1, 8, 16));

// The settings popover opened from the panel, however tall the panel, however small the
// screen, wherever the panel stands.
struct SettingsCase {
    const char* name;
    int displays;
    platform::Size primary;       // the primary screen, whose menu bar is 25 points high
    std::optional<Point> pointer; // with the icon hidden: the pointer when the app is activated
};
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsReach : public AppTest, public ::testing::WithParamInterface<SettingsCase> {
protected:
    void SetUp() override {
        AppTest::SetUp();
        const auto& c = GetParam();
        double x = 0;
        for (int i = 0; i < c.displays; ++i) {
            platform::sim::DisplaySetup spec;
            spec.name = "Display " + std::to_string(i + 1);
            spec.serial = static_cast<uint32_t>(i + 1);
            spec.size = i == 0 ? c.primary : platform::Size{1440, 900};
            spec.position = Point{x, 0};
            x += spec.size.width;
            desktop.plugDisplay(spec);
        }
        settle();
        launchAgain();
    }
    std::shared_ptr<platform::appkit::Window> settingsWindow() {
        for (const auto& window : platform::appkit::Application::shared().windows()) {
            if (window->isVisible() && window != bar().window() &&
                window->level() == platform::appkit::WindowLevel::popUpMenu)
                return window;
        }
        return nullptr;
    }
};

TEST_P(SettingsReach, TheSettingsStayOnTheScreenAndEachControlTakesItsClick) {
    const auto& c = GetParam();
    if (c.pointer) {
        Defaults::set(kelvara::SettingsKeys::hideMenubarIcon(), true);
        settle();
        desktop.movePointer(*c.pointer);
        platform::appkit::Application::shared().activate(true);
        settle();
    } else {
        click("statusitem");
    }
    ASSERT_TRUE(panelShown());
    click("settings");
    const auto popover = settingsWindow();
    ASSERT_TRUE(popover);
    const Rect visible = Rect::make(0, 0, c.primary.width, c.primary.height - 25);
    expectInside(popover->frame(), visible);

    const bool adaptable = c.displays == 1; // adaptation needs a single screen
    const char* controls[] = {"toggle-launchAtLogin",
                              "toggle-adaptLuminance",
                              "toggle-useOnlyOverlay",
                              "toggle-brightnessKeysEnabled",
                              "toggle-brightnessKeysAllMonitors",
                              "help-black",
                              "help-dimming",
                              "help-contact",
                              "toggle-hideMenubarIcon"}; // last: it closes the panel
    const auto openedBefore = platform::appkit::URLOpener::opened().size();
    for (const char* id : controls) {
        SCOPED_TRACE(id);
        const Rect control = target(id);
        expectInside(control, popover->frame());
        desktop.movePointer({control.midX(), control.midY()});
        desktop.mouseEvent(platform::appkit::EventType::mouseMoved);
        EXPECT_EQ(desktop.click(), popover->windowNumber());
        settle();
    }
    const auto settings = state()["settings"];
    EXPECT_TRUE(settings["launchAtLogin"]);
    EXPECT_EQ(settings["adaptLuminance"], adaptable);
    EXPECT_TRUE(settings["useOnlyOverlay"]);
    EXPECT_FALSE(settings["brightnessKeysEnabled"]);
    EXPECT_TRUE(settings["brightnessKeysAllMonitors"]);
    EXPECT_EQ(settings["hideMenubarIcon"], !c.pointer);
    EXPECT_EQ(platform::appkit::URLOpener::opened().size(), openedBefore + 3);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SettingsReach,
    ::testing::Values(SettingsCase{"FiveDisplays", 5, {1440, 900}, std::nullopt},
                      SettingsCase{"EightDisplays", 8, {1440, 900}, std::nullopt},
                      SettingsCase{"SixteenDisplays", 16, {1440, 900}, std::nullopt},
                      SettingsCase{"SmallPrimaryScreen", 2, {1024, 640}, std::nullopt},
                      SettingsCase{"IconHiddenPointerAtTheBottom", 1, {1440, 900}, Point{720, 5}},
                      SettingsCase{"IconHiddenPointerAtTheTop", 1, {1440, 900}, Point{720, 870}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
