#include "FrameFixture.hpp"
#include "app-frame/FrameNotifications.hpp"
#include "hotkeys/kelvara/KeysManager.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/notify/NotificationCenter.hpp"

#include <array>
#include <csignal>
#include <limits>
#include <unistd.h>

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

// A count that cannot grow any more stays where it is, and is no first launch.
TEST_F(Launch, TheLaunchCountStopsAtItsLargestValue) {
    const int64_t largest = std::numeric_limits<int64_t>::max();
    Defaults::set(SettingsKeys::launchCount(), largest);
    launch();
    EXPECT_EQ(Defaults::get(SettingsKeys::launchCount()), largest);
    advance(5000);
    EXPECT_EQ(bar().window(), nullptr);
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

namespace {

// The fatal signals the crash restart answers.
constexpr std::array kFatalSignals{SIGABRT, SIGILL,  SIGSEGV, SIGFPE,
                                   SIGBUS,  SIGPIPE, SIGTRAP, SIGHUP};

using Handler = void (*)(int);

Handler handlerOf(int signal) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

class CrashRestartAtLaunch : public FrameTest, public ::testing::WithParamInterface<bool> {
protected:
    // Launches in a process of its own, whose handlers the test may change, and exits with one
    // bit per fatal signal whose handler the launch replaced with the one that SIGABRT got. The
    // death test starts that process afresh: a fork of this one could inherit a lock another
    // thread held at that moment, and the launch would wait for it forever.
    [[noreturn]] void exitWithTheSignalsTakenOver() {
        alarm(30); // a launch that hangs fails the test instead of holding it up
        std::array<Handler, kFatalSignals.size()> before{};
        for (size_t i = 0; i < kFatalSignals.size(); ++i) {
            before[i] = handlerOf(kFatalSignals[i]);
        }
        if (GetParam()) {
            delegate->shouldRestartOnCrash = true; // off unless asked for
        }
        launch();
        const Handler restart = handlerOf(SIGABRT);
        int taken = 0;
        for (size_t i = 0; i < kFatalSignals.size(); ++i) {
            const Handler after = handlerOf(kFatalSignals[i]);
            if (after != before[i] && after == restart) {
                taken |= 1 << i;
            }
        }
        _exit(taken);
    }
};

// Asked for, the launch hands every fatal signal to the crash restart; by default (as the
// product leaves it) it touches none of them.
TEST_P(CrashRestartAtLaunch, TakesOverTheFatalSignalsOnlyWhenAsked) {
    const int all = (1 << kFatalSignals.size()) - 1;
    EXPECT_EXIT(exitWithTheSignalsTakenOver(), ::testing::ExitedWithCode(GetParam() ? all : 0), "");
}

INSTANTIATE_TEST_SUITE_P(Launch, CrashRestartAtLaunch, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

} // namespace
