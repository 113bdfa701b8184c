#include "FrameFixture.hpp"
#include "app-frame/FrameNotifications.hpp"
#include "hotkeys/kelvara/KeysManager.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/notify/NotificationCenter.hpp"

using namespace kelvara;
using namespace kelvara::testing;
namespace Defaults = platform::defaults::Defaults;
using platform::notify::NotificationCenter;

namespace {

class Launch : public FrameTest {};

TEST_F(Launch, TheFirstLaunchCountsOneAndOpensThePanelASecondLater) {
    launch();
    EXPECT_EQ(Defaults::get(SettingsKeys::launchCount()), 1);
    EXPECT_EQ(currentAppDelegate(), delegate);
    EXPECT_TRUE(delegate->initialized);
    advance(999);
    EXPECT_FALSE(panelShown());
    advance(1);
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(Defaults::get(SettingsKeys::popoverClosed()));
}

TEST_F(Launch, ALaterLaunchDoesNotOpenThePanel) {
    Defaults::set(SettingsKeys::launchCount(), int64_t{1});
    launch();
    EXPECT_EQ(Defaults::get(SettingsKeys::launchCount()), 2);
    advance(5000);
    EXPECT_EQ(bar().window(), nullptr);
}

TEST_F(Launch, WithoutFirstLaunchShowingThePanelStaysClosed) {
    delegate->showPopoverOnFirstLaunch = false;
    launch();
    advance(5000);
    EXPECT_EQ(bar().window(), nullptr);
}

TEST_F(Launch, WithoutContentTheLaunchRunsButMakesNoItem) {
    bool finished = false;
    delegate->onFinishLaunching = [&] {
        finished = delegate->initialized && KeysManager::shared().initialized();
    };
    launch(/*withContent=*/false);
    EXPECT_TRUE(finished);
    EXPECT_EQ(delegate->statusBar, nullptr);
    EXPECT_EQ(Defaults::get(SettingsKeys::launchCount()), 1);
}

TEST_F(Launch, MainScreenChangedIsPostedAtOnceAndOnEachScreenOrSpaceChange) {
    int posts = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(kMainScreenChanged, nullptr,
                                                                 [&](const auto&) { ++posts; });
    launch();
    EXPECT_EQ(posts, 1);
    desktop.switchSpace();
    EXPECT_EQ(posts, 2);
    desktop.startApplication("com.example.editor", "Editor");
    EXPECT_EQ(posts, 3);
    platform::sim::DisplaySetup second;
    second.serial = 7;
    desktop.plugDisplay(second);
    settle();
    EXPECT_EQ(posts, 4);
}

// Records the appearance handed to appearanceChanged.
class AppearanceRecorder final : public KelvaraAppDelegate {
public:
    std::vector<std::string> seen;
    void appearanceChanged(const platform::appkit::Appearance& appearance) override {
        seen.push_back(appearance.name);
    }
};

TEST_F(Launch, AThemeBurstCallsAppearanceChangedOnceWithTheAppearanceThen) {
    auto recorder = std::make_shared<AppearanceRecorder>();
    delegate = recorder;
    launch();
    desktop.setAppearance({platform::appkit::Appearance::darkAqua});
    advance(20);
    desktop.setAppearance({platform::appkit::Appearance::aqua});
    advance(20);
    desktop.setAppearance({platform::appkit::Appearance::darkAqua});
    advance(49);
    EXPECT_TRUE(recorder->seen.empty());
    advance(1);
    EXPECT_EQ(recorder->seen, std::vector<std::string>{platform::appkit::Appearance::darkAqua});
}

TEST_F(Launch, ActivatingShowsThePanelOnlyWhileTheIconIsHidden) {
    Defaults::set(SettingsKeys::launchCount(), int64_t{5});
    launch();
    platform::appkit::Application::shared().activate(true);
    settle();
    EXPECT_FALSE(panelShown());
    platform::appkit::Application::shared().deactivate();
    Defaults::set(SettingsKeys::hideMenubarIcon(), true);
    settle();
    EXPECT_FALSE(panelShown()); // never shown before: hiding the icon opens nothing
    platform::appkit::Application::shared().activate(true);
    settle();
    EXPECT_TRUE(panelShown());
}

} // namespace

namespace {

TEST_F(Launch, TheSpecialHotkeyTogglesThePanelWhileAllowed) {
    Defaults::set(SettingsKeys::launchCount(), int64_t{2});
    launch();
    auto& keys = KeysManager::shared();
    ASSERT_TRUE(keys.onSpecialHotkey);
    EXPECT_TRUE(keys.initialized());
    keys.onSpecialHotkey();
    EXPECT_TRUE(panelShown());
    keys.onSpecialHotkey();
    EXPECT_FALSE(panelShown());
    delegate->showPopoverOnSpecialKey = false;
    keys.onSpecialHotkey();
    EXPECT_FALSE(panelShown());
}

} // namespace
