/*
 * Exercises the simulated application and workspace. It covers the publishers of running and
 * frontmost applications, activation notifications, termination order and the replaceable main
 * menu. It also covers appearance and screen changes, which are announced only once queued
 * main-executor work runs, and sleep, which moves wall time but not uptime. Publishers hand a new
 * subscriber their current value at once, so every recorded sequence starts with one extra entry.
 */
#include "platform/appkit/Application.hpp"

#include "platform/appkit/Workspace.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::appkit;
using notify::NotificationCenter;
using sim::SimulatedDesktop;

TEST(Workspace, RunningApplicationsArriveCurrentValueFirst) {
    std::vector<std::vector<RunningApplication>> seen;
    auto token = Workspace::shared().runningApplicationsPublisher().sink(
        [&](const auto& list) { seen.push_back(list); });
    // The sink hears the current list at once, before any change, and that list holds only this
    // process.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::vector{Workspace::shared().currentApplication()});
    const auto pid = SimulatedDesktop::shared().startApplication("org.example.flux", "Flux");
    const auto other = SimulatedDesktop::shared().startApplication(std::nullopt, "No bundle");
    // Each start publishes a whole new list, with apps appended in start order after this process,
    // so seen[2] holds three entries.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2][1].bundleIdentifier, "org.example.flux");
    EXPECT_EQ(seen[2][2].bundleIdentifier, std::nullopt);
    EXPECT_TRUE(SimulatedDesktop::shared().quitApplication(pid));
    // A pid that has already quit is not found again.
    EXPECT_FALSE(SimulatedDesktop::shared().quitApplication(pid));
    EXPECT_EQ(seen.back().size(), 2u);
    SimulatedDesktop::shared().quitApplication(other);
}

TEST(Workspace, AnotherApplicationComingForwardMakesThisOneResign) {
    auto& app = Application::shared();
    std::vector<std::string> events;
    auto a = NotificationCenter::defaultCenter().addObserver(
        Application::didBecomeActiveNotification, nullptr, [&](auto&) { events.push_back("on"); });
    auto b = NotificationCenter::defaultCenter().addObserver(
        Application::didResignActiveNotification, nullptr, [&](auto&) { events.push_back("off"); });
    std::vector<std::optional<RunningApplication>> fronts;
    auto c = Workspace::shared().frontmostApplicationPublisher().sink(
        [&](const auto& front) { fronts.push_back(front); });
    // Becoming active sends "on". The editor then starts, takes the front and sends "off".
    // Deactivating sends the last "off" and leaves nothing in front.
    app.activate(true);
    const auto editor = SimulatedDesktop::shared().startApplication("com.example.editor", "Editor");
    app.activate(true);
    app.deactivate();
    EXPECT_EQ(events, (std::vector<std::string>{"on", "off", "on", "off"}));
    // fronts[0] is the value at subscription. After it comes one entry per change: this process,
    // the editor, this process again, and none after deactivate.
    ASSERT_EQ(fronts.size(), 5u);
    EXPECT_EQ(fronts[1]->processIdentifier,
              Workspace::shared().currentApplication().processIdentifier);
    EXPECT_EQ(fronts[2]->bundleIdentifier, "com.example.editor");
    EXPECT_EQ(fronts[4], std::nullopt);
    SimulatedDesktop::shared().quitApplication(editor);
}

TEST(Application, TerminateTellsObserversThenRunsTheHandler) {
    std::vector<std::string> order;
    auto token = NotificationCenter::defaultCenter().addObserver(
        Application::willTerminateNotification, nullptr,
        [&](auto&) { order.push_back("will terminate"); });
    Application::shared().setTerminationHandler([&] { order.push_back("handler"); });
    Application::shared().terminate();
    // Observers of the will-terminate notification run before the handler.
    EXPECT_EQ(order, (std::vector<std::string>{"will terminate", "handler"}));
}

TEST(Application, MainMenuIsReplaceableAndObserved) {
    std::vector<MenuPtr> menus;
    auto token = Application::shared().mainMenuPublisher().sink(
        [&](const MenuPtr& m) { menus.push_back(m); });
    auto edit = std::make_shared<Menu>(Menu{"Edit", {{"Quit", "q", 1 << 20, {}, {}, 0}}});
    Application::shared().setMainMenu(edit);
    // The first entry is the menu that was current at subscription.
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1], edit);
    EXPECT_EQ(Application::shared().mainMenu()->items[0].title, "Quit");
}

TEST(Application, AppearanceChangeIsAnnouncedOnTheDistributedCentreLater) {
    int announced = 0;
    std::string seenName;
    auto token = NotificationCenter::distributedCenter().addObserver(
        Application::themeChangedNotification, nullptr, [&](auto&) {
            ++announced;
            seenName = Application::shared().effectiveAppearance().name;
        });
    EXPECT_EQ(Application::shared().effectiveAppearance().name, Appearance::aqua);
    SimulatedDesktop::shared().setAppearance(Appearance{Appearance::darkAqua});
    // The announcement is queued, not posted inside setAppearance.
    EXPECT_EQ(announced, 0);
    runtime::ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(announced, 1);
    // By the time observers run, the effective appearance already reports the new value.
    EXPECT_EQ(seenName, Appearance::darkAqua);
    // Switching back to aqua and draining means the next test starts with the aqua this one
    // expected at its start.
    SimulatedDesktop::shared().setAppearance(Appearance{Appearance::aqua});
    runtime::ExecutorDriver::shared().runUntilIdle();
}

TEST(Workspace, SleepMovesWallTimeOnlyAndWakeIsAnnounced) {
    auto& executor = runtime::MainExecutor::shared();
    std::vector<std::string> names;
    std::vector<reactive::AnyCancellable> tokens;
    for (const char* name :
         {Workspace::willSleepNotification, Workspace::didWakeNotification,
          Workspace::screensDidWakeNotification, Workspace::activeSpaceDidChangeNotification}) {
        tokens.push_back(Workspace::shared().notificationCenter().addObserver(
            name, nullptr, [&](const notify::Notification& n) { names.push_back(n.name); }));
    }
    const auto uptime = executor.now();
    const auto wall = executor.clock().wallNanos();
    SimulatedDesktop::shared().sleep(std::chrono::hours(1));
    SimulatedDesktop::shared().switchSpace();
    // The hour asleep leaves the executor's uptime untouched. The wall clock moves by 3600 s,
    // written in nanoseconds.
    EXPECT_EQ(executor.now(), uptime);
    EXPECT_EQ(executor.clock().wallNanos() - wall, 3600'000'000'000);
    // Both wake notifications come after sleep within the one call, and the space change follows
    // from switchSpace.
    EXPECT_EQ(names, (std::vector<std::string>{Workspace::willSleepNotification,
                                               Workspace::didWakeNotification,
                                               Workspace::screensDidWakeNotification,
                                               Workspace::activeSpaceDidChangeNotification}));
}

TEST(Application, ScreenParametersChangeIsAnnouncedOnMainAfterAPlug) {
    const testsupport::DesktopScope scope;
    int changes = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        Application::didChangeScreenParametersNotification, nullptr, [&](auto&) { ++changes; });
    SimulatedDesktop::shared().plugDisplay({});
    // The plug alone announces nothing. The notification is posted on main once queued work runs.
    EXPECT_EQ(changes, 0);
    runtime::ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(changes, 1);
}
