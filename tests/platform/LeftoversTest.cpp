/*
 * Checks that Leftovers names each kind of state a test can leave behind, and that restoring
 * brings it back. Each case changes one piece of simulated desktop, settings, environment, log or
 * runtime state. It returns a function that undoes what Leftovers::restore cannot put back itself.
 * The loop takes a snapshot, applies the case and expects the difference to mention the case's
 * name. It then undoes, restores and expects no difference at all.
 */
#include "tests/support/Leftovers.hpp"

#include "platform/appkit/StatusBar.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedHotKeySystem.hpp"
#include "platform/sim/SimulatedMotionPreferences.hpp"
#include "tests/platform/render/SolidImage.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace platform;
using sim::SimulatedDesktop;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testsupport::Leftovers;

// What a test leaves behind is named, and once put back (by the check, or by the case itself
// where only the test can) nothing is left.
TEST(Leftovers, EachKindLeftBehindIsNamedAndPutBack) {
    // named need only be part of one reported line, such as the start of the windows line up to
    // its level.
    struct Case {
        const char* named;
        std::function<std::function<void()>()> leave; // answers how the case undoes itself
    };
    // Cases that restore can put back fully return this no-op undo.
    const auto nothing = [] {};
    const Case cases[] = {
        {"1 more displays plugged",
         [&] {
             SimulatedDesktop::shared().plugDisplay({.name = "Left behind"});
             return nothing;
         }},
        {"1 more displays given a wallpaper of their own",
         [&] {
             // Given to a display that is gone again, it would show on the next of its identity.
             const auto id = SimulatedDesktop::shared().plugDisplay({.name = "Left behind"});
             sim::DesktopPicture::setWallpaper(id, render::solidImage(4, 3, {200, 160, 120, 255}));
             // Unplugging again leaves only the wallpaper behind, which sets this case apart from
             // the one above.
             SimulatedDesktop::shared().unplugDisplay(id);
             return nothing;
         }},
        {"the display services answer an injected error",
         [&] {
             SimulatedDesktop::shared().displayServices().injectError(
                 sim::SimulatedDisplayServices::Query::active, displays::DisplayError::failure);
             return nothing;
         }},
        {"windows on screen: (level 0",
         [&] {
             // The temporary shared pointer is dropped at once, yet the check still sees the
             // window on screen once it was ordered front.
             std::make_shared<appkit::Window>()->orderFrontRegardless();
             return nothing;
         }},
        {"settings changed: leftBehind",
         [&] {
             defaults::UserDefaults::standard().set("leftBehind", true);
             return nothing;
         }},
        {"environment changed: NOCTAVO_LEFT_BEHIND=1",
         [&] {
             ::setenv("NOCTAVO_LEFT_BEHIND", "1", 1);
             return nothing;
         }},
        {"files in the settings folder: left-behind",
         [&] {
             // The file is written and closed within this statement, so it exists before Leftovers
             // looks.
             std::ofstream(defaults::UserDefaults::configurationFolder() / "left-behind") << "x";
             return [] {
                 std::filesystem::remove(defaults::UserDefaults::configurationFolder() /
                                         "left-behind");
             };
         }},
        {"reduce motion switched",
         [&] {
             sim::SimulatedMotionPreferences::setReduceMotion(true);
             return nothing;
         }},
        {"system appearance changed",
         [&] {
             SimulatedDesktop::shared().setAppearance({appkit::Appearance::darkAqua});
             return nothing;
         }},
        {"1 more other applications running",
         [&] {
             SimulatedDesktop::shared().startApplication("org.example.left", "Left", false);
             return nothing;
         }},
        {"log levels changed",
         [&] {
             log::SystemLog::shared().setEnabled(log::LogType::Debug, true);
             return nothing;
         }},
        {"the client session ended",
         [&] {
             // restore alone undoes the ended session, as the no-op undo shows.
             SimulatedDesktop::shared().endClientSession();
             return nothing;
         }},
        {"1 more timers queued on the main executor",
         [&] {
             auto& executor = runtime::MainExecutor::shared();
             // The timer is an hour away, so it does not fire during the test. The returned handle
             // is what the undo cancels.
             const auto timer = executor.scheduleAfter(std::chrono::hours(1), [] {});
             return std::function<void()>(
                 [timer] { runtime::MainExecutor::shared().cancelTimer(timer); });
         }},
        {"1 more event monitors installed",
         [&] {
             const auto monitor = input::EventMonitors::shared().addGlobalMonitor(
                 input::eventMask::any, [](const auto&) {});
             return std::function<void()>(
                 [monitor] { input::EventMonitors::shared().removeMonitor(monitor); });
         }},
        {"1 more hot keys registered",
         [&] {
             keyboard::HotKeyRef ref;
             // The registration fills in ref, and the undo captures it by value.
             sim::SimulatedHotKeySystem::shared().registerHotKey(111, 0, {1, 2}, ref);
             return std::function<void()>(
                 [ref] { sim::SimulatedHotKeySystem::shared().unregisterHotKey(ref); });
         }},
        {"1 more status items in the menu bar",
         [&] {
             auto item = appkit::StatusBar::system().statusItem(30);
             return std::function<void()>(
                 [item] { appkit::StatusBar::system().removeStatusItem(item); });
         }},
    };
    for (const auto& c : cases) {
        const auto before = Leftovers::now();
        const auto undo = c.leave();
        EXPECT_THAT(Leftovers::now().since(before), Contains(HasSubstr(c.named)));
        // Undo runs before restore, so the kinds restore cannot handle are gone before the final
        // check. The message names the case that left something.
        undo();
        Leftovers::restore(before);
        EXPECT_THAT(Leftovers::now().since(before), IsEmpty()) << c.named;
    }
}

} // namespace
