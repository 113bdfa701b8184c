/*
 * Exercises the monitors kept by the shared EventMonitors registry. Starting a global monitor
 * twice leaves one installed, and stopping it twice removes it once. Releasing a started local
 * monitor removes it once the executor has run. A local handler that returns no event keeps that
 * event from the application handler. The tests compare the registry's count before and after, so
 * they never assume it starts empty.
 */
#include "hotkeys/kelvara/GlobalEventMonitor.hpp"
#include "hotkeys/kelvara/LocalEventMonitor.hpp"
#include "platform/appkit/ResponderChain.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"

#include <gtest/gtest.h>

namespace {

namespace in = platform::input;
using kelvara::GlobalEventMonitor;
using kelvara::LocalEventMonitor;
using platform::keyboard::LayoutKey;
using platform::sim::SimulatedKeyboard;

TEST(EventMonitor, StartAndStopInstallAndRemoveOnce) {
    auto& monitors = in::EventMonitors::shared();
    const auto installed = monitors.monitorCount();
    int seen = 0;
    auto monitor = GlobalEventMonitor::make(in::eventMask::keyDown, [&](const auto&) { ++seen; });
    // No monitor is installed before start, so the optional is empty.
    EXPECT_FALSE(monitor->monitor());
    monitor->start();
    const auto first = *monitor->monitor();
    monitor->start(); // restarting replaces the monitor, it does not add one
    EXPECT_EQ(monitors.monitorCount(), installed + 1);
    EXPECT_NE(*monitor->monitor(), first);
    SimulatedKeyboard::shared().keyDown(LayoutKey::a);
    EXPECT_EQ(seen, 1);
    monitor->stop();
    // The second stop finds nothing installed and changes no count.
    monitor->stop();
    EXPECT_EQ(monitors.monitorCount(), installed);
    SimulatedKeyboard::shared().keyDown(LayoutKey::a);
    EXPECT_EQ(seen, 1);
}

TEST(EventMonitor, ReleasingAStartedMonitorRemovesIt) {
    auto& monitors = in::EventMonitors::shared();
    const auto installed = monitors.monitorCount();
    {
        auto monitor = LocalEventMonitor::make(in::eventMask::flagsChanged,
                                               [](const auto& e) { return std::optional(e); });
        monitor->start();
        EXPECT_EQ(monitors.monitorCount(), installed + 1);
    }
    // The removal caused by the release only takes effect once queued work has run.
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(monitors.monitorCount(), installed);
}

TEST(EventMonitor, ALocalMonitorReturningNoEventKeepsItFromTheApplication) {
    auto& monitors = in::EventMonitors::shared();
    monitors.setApplicationActive(true);
    int delivered = 0;
    monitors.setApplicationHandler([&](const auto&) { ++delivered; });
    auto monitor = LocalEventMonitor::make(
        in::eventMask::keyDown, [](const auto&) { return std::optional<in::InputEvent>(); });
    monitor->start();
    SimulatedKeyboard::shared().keyDown(LayoutKey::a);
    SimulatedKeyboard::shared().keyUp(LayoutKey::a);
    EXPECT_EQ(delivered, 1) << "only the key-up got through";
    platform::appkit::installKeyEquivalentHandling();
    // Leaves the application inactive again for the tests that follow.
    monitors.setApplicationActive(false);
}

} // namespace
