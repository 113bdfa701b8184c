#include "engine/DisplayManager.hpp"
#include "engine/GammaViewController.hpp"
#include "foundation/Dispatch.hpp"
#include "foundation/NumberFormatting.hpp"
#include "platform/appkit/Storyboard.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/runtime/Bundle.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/Console.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <iostream>

// Runs Noctavo on the simulated desktop, driven by commands on standard input.
int main() {
    platform::runtime::setMainBundleIdentifier("com.noctavo.app");
    auto storyboard = std::make_shared<platform::appkit::Storyboard>();
    noctavo::registerEngineWindows(*storyboard);
    platform::appkit::Storyboard::setMainStoryboard(storyboard);
    platform::sim::SimulatedDesktop::shared(); // the window server is up before the client

    // The display list is built at start and rebuilt on every reconfiguration and wake.
    auto& executor = platform::runtime::MainExecutor::shared();
    auto rebuild = [] { noctavo::DisplayManager::shared().reconfigure(); };
    executor.post(rebuild);
    platform::displays::DisplayServices::shared().registerReconfigurationCallback(
        [rebuild](auto, auto) { kelvara::mainAsync(rebuild); });
    auto& workspace = platform::appkit::Workspace::shared();
    auto wake = workspace.notificationCenter().addObserver(
        platform::appkit::Workspace::screensDidWakeNotification, nullptr,
        [rebuild](const auto&) { rebuild(); });

    platform::sim::Console console(std::cin, std::cout);
    console.addCommand("status", "status: each display's brightness and way of dimming",
                       [](const platform::sim::Console::Arguments&) {
                           auto& manager = noctavo::DisplayManager::shared();
                           std::string text =
                               "master " + kelvara::str(manager.brightness().get(), 4) + "\n";
                           for (const auto& display : manager.online().get()) {
                               text += std::to_string(display->id()) + " " + display->name() +
                                       ": " + kelvara::str(display->brightness().get(), 4) +
                                       (display->supportsGamma() ? " gamma" : " overlay") + "\n";
                           }
                           return text;
                       });
    console.start();
    executor.run();
    return 0;
}
