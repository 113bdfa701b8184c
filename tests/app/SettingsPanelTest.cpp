/*
 * Drives the settings popover of the running application through the AppFixture helpers: it clicks
 * named targets, advances simulated time and reads the application's state. It then checks that
 * each toggle writes its key and that the rest of the application reacts. The fixture's `open`
 * plugs the displays, relaunches, and opens the popover from the status item; every fixture test
 * starts with it. The last test calls openHelpPage directly, without the fixture.
 */
#include "AppFixture.hpp"
#include "app/SettingsView.hpp"
#include "engine/SettingsKeys.hpp"
#include "platform/appkit/LoginItems.hpp"
#include "platform/appkit/URLOpening.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/sim/SimulatedCaptureStream.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "platform/sim/SimulatedScreenCapture.hpp"

using namespace noctavo;
using namespace noctavo::testing;
namespace Defaults = platform::defaults::Defaults;
using platform::defaults::UserDefaults;

namespace {

// The panel open and the settings popover opened from it.
class SettingsPanel : public AppTest {
protected:
    // Display IDs in plug order; `ids[0]` is the first display, and `unplug(ids.back())` removes
    // the one plugged last.
    std::vector<DisplayID> ids;
    void open(int displays) {
        // Display i gets the numbers i+1 and 1440*i, so open(2) gives 1 at 0 and 2 at 1440.
        for (int i = 0; i < displays; ++i)
            ids.push_back(plug("Display " + std::to_string(i + 1), i + 1, 1440.0 * i));
        launchAgain();
        click("statusitem");
        click("settings");
        // An ASSERT in a helper only leaves `open`; the calling test goes on after such a failure.
        ASSERT_TRUE(state()["settingsShown"]);
    }
    // Reads one key of the settings as the application's state reports it, as a boolean.
    bool setting(const char* key) { return state()["settings"][key]; }
};

TEST_F(SettingsPanel, TheSettingsButtonOpensThePopoverBelowItAndAClickOutsideClosesIt) {
    open(1);
    const auto button = target("settings");
    const auto toggle = target("toggle-useOnlyOverlay");
    EXPECT_LT(toggle.maxY(), button.minY()); // the popover hangs below the button
    // Clicks 60 in from the bar window's left edge and 40 below its top: inside the panel but
    // outside the popover, which closes while the panel stays.
    clickAt({bar().window()->frame().minX() + 60, bar().window()->frame().maxY() - 40});
    EXPECT_FALSE(state()["settingsShown"]);
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(targetFrame(app, "toggle-useOnlyOverlay"));
}

TEST_F(SettingsPanel, TheOverlayToggleWritesItsKeyAndMovesTheDisplaysToOverlays) {
    open(1);
    EXPECT_FALSE(display(ids[0])->useOverlay());
    click("toggle-useOnlyOverlay");
    EXPECT_TRUE(setting("useOnlyOverlay"));
    // The display turns to an overlay only after 50 of simulated time has passed.
    advance(50);
    EXPECT_TRUE(display(ids[0])->useOverlay());
    click("toggle-useOnlyOverlay");
    EXPECT_FALSE(setting("useOnlyOverlay"));
}

TEST_F(SettingsPanel, AllMonitorsMakesTheBrightnessKeysMoveEveryDisplay) {
    open(2);
    click("toggle-brightnessKeysAllMonitors");
    EXPECT_TRUE(setting("brightnessKeysAllMonitors"));
    advance(50);
    desktop.movePointer({100, 100});
    platform::sim::SimulatedKeyboard::shared().press(platform::keyboard::LayoutKey::f1);
    settle();
    // One F1 press takes each display from 1 down by one sixteenth, to 0.9375; with the setting
    // on, the second display moves too, although the pointer at (100, 100) is on the first.
    EXPECT_FLOAT_EQ(display(ids[0])->brightness().get(), 1.0f - 1.0f / 16);
    EXPECT_FLOAT_EQ(display(ids[1])->brightness().get(), 1.0f - 1.0f / 16);
}

TEST_F(SettingsPanel, TheBrightnessKeysLabelFollowsTheFunctionKeyPreference) {
    open(1);
    const double fnWidth = target("toggle-brightnessKeysEnabled").width();
    // Written as another process would, in the global domain; the 2000 of simulated time lets the
    // application hear it before the label is checked.
    UserDefaults::standard().setFromAnotherProcess(UserDefaults::Domain::Global,
                                                   "com.apple.keyboard.fnState", true);
    advance(2000);
    EXPECT_EQ(DisplayManager::shared().fnKeysMenuItemText.get(),
              "Use Ctrl+F1/F2 to control brightness");
    EXPECT_TRUE(state()["settingsShown"]);
    EXPECT_GT(target("toggle-brightnessKeysEnabled").width(), fnWidth); // "Ctrl" is wider
    click("toggle-brightnessKeysEnabled");
    // The relabelled toggle still takes clicks, and this one turns the key off.
    EXPECT_FALSE(setting("brightnessKeysEnabled"));
}

TEST_F(SettingsPanel, AdaptationIsDisabledWithTwoDisplays) {
    open(2);
    click("toggle-adaptLuminance");
    // With two displays the click leaves adaptation off.
    EXPECT_FALSE(setting("adaptLuminance"));
}

TEST_F(SettingsPanel, AdaptationCanBeTurnedOnWithOneDisplay) {
    open(1);
    click("toggle-adaptLuminance");
    EXPECT_TRUE(setting("adaptLuminance"));
}

// The check box is all it takes: the engine hears the setting and captures the one display.
TEST_F(SettingsPanel, TurningAdaptationOnFromThePanelCapturesTheDisplay) {
    open(1);
    click("toggle-adaptLuminance");
    advance(100);
    // Switching on starts exactly one capture stream, filtered to the single display; switching
    // off leaves none running.
    const auto streams = platform::sim::SimulatedScreenCapture::shared().runningStreams();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]->filter().displayID, ids[0]);
    click("toggle-adaptLuminance");
    advance(100);
    EXPECT_TRUE(platform::sim::SimulatedScreenCapture::shared().runningStreams().empty());
}

// The note under the adaptation check box, as the settings draw it, follows the number of
// screens each time the settings open.
TEST_F(SettingsPanel, TheAdaptationNoteSwitchesBetweenOneAndSeveralScreens) {
    const std::vector<std::string> oneScreen{"Note: macOS will constantly show the screen sharing",
                                             "purple icon in the menubar when this is active"};
    const std::vector<std::string> severalScreens{
        "Note: only available when using a single screen"};
    open(1);
    // Plugging or unplugging a display closes the panel, so the popover is opened again the way
    // `open` did.
    const auto reopen = [&] {
        advance(20); // the display change closed the panel
        ASSERT_FALSE(panelShown());
        click("statusitem");
        click("settings");
    };
    struct Step {
        std::function<void()> change;
        const std::vector<std::string>& shown;
        const std::vector<std::string>& gone;
    };
    // The steps run in order and share state: the third unplugs the display that the second
    // plugged.
    const Step steps[] = {{[] {}, oneScreen, severalScreens},
                          {[&] {
                               ids.push_back(plug("Display 2", 2, 1440));
                               reopen();
                           },
                           severalScreens, oneScreen},
                          {[&] {
                               unplug(ids.back());
                               reopen();
                           },
                           oneScreen, severalScreens}};
    for (const auto& step : steps) {
        step.change();
        ASSERT_TRUE(state()["settingsShown"]);
        const auto adapt = target("toggle-adaptLuminance");
        for (const auto& line : step.shown) {
            const auto frames = textFrames(line);
            // Each note line must be drawn exactly once and lie under the check box.
            ASSERT_EQ(frames.size(), 1u) << line;
            EXPECT_LT(frames[0].maxY(), adapt.minY()) << line; // under the check box
        }
        for (const auto& line : step.gone)
            EXPECT_TRUE(textFrames(line).empty()) << line;
    }
}

TEST_F(SettingsPanel, HidingTheIconFromThePanelShowsTheWindowButtons) {
    open(1);
    // While the menu bar icon shows, the panel has no close button.
    EXPECT_FALSE(targetFrame(app, "close"));
    click("toggle-hideMenubarIcon");
    EXPECT_TRUE(setting("hideMenubarIcon"));
    advance(20);
    EXPECT_FALSE(state()["statusItemVisible"]);
    ASSERT_TRUE(panelShown());
    // With the icon hidden, the panel stays open and gains its window buttons.
    EXPECT_TRUE(targetFrame(app, "close"));
}

TEST_F(SettingsPanel, LaunchAtLoginRegistersTheApplication) {
    open(1);
    click("toggle-launchAtLogin");
    EXPECT_TRUE(platform::appkit::LoginItems::shared().isEnabled());
    EXPECT_TRUE(setting("launchAtLogin"));
}

TEST_F(SettingsPanel, TheHelpButtonsOpenTheirPages) {
    open(1);
    // The list of opened addresses outlives single tests, so only its growth from this count is
    // checked.
    const auto before = platform::appkit::URLOpener::opened().size();
    click("help-black");
    EXPECT_TRUE(state()["settingsShown"]);
    const auto opened = platform::appkit::URLOpener::opened();
    ASSERT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back(), "https://noctavo.app/help#monitors-turned-black");
}

TEST(OpenHelpPage, AnAddressThatIsNoURLOpensNothing) {
    const auto before = platform::appkit::URLOpener::opened().size();
    // A text with no scheme and a relative path open nothing, so the count stays the same.
    openHelpPage("not a url");
    openHelpPage("relative/path");
    EXPECT_EQ(platform::appkit::URLOpener::opened().size(), before);
    openHelpPage("https://noctavo.app/contact?app=Noctavo");
    EXPECT_EQ(platform::appkit::URLOpener::opened().back(),
              "https://noctavo.app/contact?app=Noctavo");
}

} // namespace
