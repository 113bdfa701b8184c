/*
 * Checks that ending the client session, whether directly, by a normal exit or by a termination
 * signal, puts every display back to its calibration and takes every window off screen.
 * dimEverything plugs two displays, darkens each through its transfer table and shows an overlay
 * window for each. allCalibratedAndNoWindows checks the end state. The death tests run in a child
 * process and register a session-end hook that prints its finding to standard error, and the
 * expected text is matched against that line.
 */
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace platform;
using sim::SimulatedDesktop;

namespace {

// Darkens every display and puts two windows on screen, as a running dimmer would.
std::vector<std::shared_ptr<appkit::Window>> dimEverything() {
    auto& desktop = SimulatedDesktop::shared();
    std::vector<std::shared_ptr<appkit::Window>> windows;
    for (uint32_t serial : {1u, 2u}) {
        sim::DisplaySetup spec;
        spec.serial = serial;
        const auto id = desktop.plugDisplay(spec);
        // The same 256-entry table, every entry 0.05, is given for red, green and blue.
        std::vector<float> dark(256, 0.05f);
        displays::DisplayServices::shared().setTransferTable(id, 256, dark.data(), dark.data(),
                                                             dark.data());
        auto overlay = std::make_shared<appkit::Window>();
        overlay->orderFrontRegardless();
        windows.push_back(overlay);
    }
    return windows;
}

bool allCalibratedAndNoWindows() {
    auto& desktop = SimulatedDesktop::shared();
    for (const auto& spec : desktop.displayServices().displays()) {
        if (!desktop.displayServices().isCalibrated(*spec.id)) {
            return false;
        }
    }
    return desktop.windowServer().windowList().empty();
}

// Reports on standard error, from a session-end hook, what the window server holds then.
void reportAtSessionEnd() {
    SimulatedDesktop::shared().onClientSessionEnded([] {
        std::fputs(allCalibratedAndNoWindows() ? "session ended clean\n" : "session left state\n",
                   stderr);
    });
}

} // namespace

TEST(ClientSession, EndingItCalibratesEveryDisplayAndRemovesEveryWindow) {
    const testsupport::DesktopScope scope;
    const auto windows = dimEverything();
    ASSERT_FALSE(allCalibratedAndNoWindows());
    // One window is made key so the test can check that the session end clears the key window too.
    windows[0]->makeKeyAndOrderFront();
    SimulatedDesktop::shared().endClientSession();
    EXPECT_TRUE(SimulatedDesktop::shared().clientSessionEnded());
    EXPECT_TRUE(allCalibratedAndNoWindows());
    for (const auto& window : windows) {
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->isKeyWindow());
    }
    EXPECT_EQ(appkit::Application::shared().keyWindow(), nullptr);
    // Starts a new session so later tests in this process begin with one running.
    SimulatedDesktop::shared().beginClientSession();
}

TEST(ClientSessionDeathTest, NormalExitCalibratesEveryDisplayAndRemovesEveryWindow) {
    // The threadsafe style re-executes the test binary for the child instead of running it in a
    // plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code alone would pass even if state were left behind, so the hook's line on
    // standard error is the real check.
    EXPECT_EXIT(
        {
            reportAtSessionEnd();
            dimEverything();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "session ended clean");
}

TEST(ClientSessionDeathTest, TerminationSignalCalibratesEveryDisplayAndRemovesEveryWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            reportAtSessionEnd();
            dimEverything();
            ::kill(::getpid(), SIGTERM); // as from outside: to the process, not this thread
            // The session ends on the main run loop, as in the program.
            platform::runtime::ExecutorDriver::shared().runUntil([] { return false; },
                                                                 std::chrono::seconds(10));
        },
        testing::KilledBySignal(SIGTERM), "session ended clean");
}
