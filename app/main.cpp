#include "app/ApplicationCommands.hpp"
#include "app/GalleryCommand.hpp"
#include "app/NoctavoApp.hpp"
#include "app/SettingCommands.hpp"
#include "engine/DisplayManager.hpp"
#include "engine/GammaViewController.hpp"
#include "foundation/NumberFormatting.hpp"
#include "platform/appkit/Storyboard.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/runtime/Bundle.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/Console.hpp"
#include "platform/sim/ConsoleText.hpp"
#include "platform/sim/LogLevel.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SystemStateCommands.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace {

// One display's line: its level and way of dimming, or why it cannot be dimmed at all.
std::string statusLine(const noctavo::Display& display) {
    std::string line = std::to_string(display.id()) + " " + display.name() + ": ";
    if (!display.canChangeBrightness().get()) {
        return line + "cannot be dimmed (" + display.disabledReason().get().value_or("no way") +
               ")";
    }
    return line + kelvara::str(display.brightness().get(), 4) +
           (display.supportsGamma() ? " gamma" : " overlay");
}

std::string status(const platform::sim::Console::Arguments&) {
    auto& manager = noctavo::DisplayManager::shared();
    std::string text = "master " + kelvara::str(manager.brightness().get(), 4) + "\n";
    for (const auto& display : manager.online().get()) {
        text += statusLine(*display) + "\n";
    }
    return text;
}

constexpr const char* kUsage =
    "usage: noctavo [--empty] [--help]\n"
    "  --empty   start with no display plugged\n"
    "  --help    show this and end\n"
    "Commands come on standard input, one a line; the command help lists them.\n"
    "  NOCTAVO_CONFIG_DIR   the settings folder (else $XDG_CONFIG_HOME/noctavo or\n"
    "                       ~/.config/noctavo)\n"
    "  NOCTAVO_LOG=syslog   log to syslog instead of standard error\n"
    "  NOCTAVO_LOG_LEVEL    the lowest level logged: debug, info, default (the default),\n"
    "                       error or fault\n";

struct Options {
    bool empty = false;
    bool help = false;
};

// Whether the settings folder can hold the settings. It need not be there yet, but what is
// there, or else the nearest part of its path that is, must be a folder or a link to one: a
// file, a link that leads nowhere or a loop of links makes every save fail, and every change
// is lost when the program ends. What cannot be looked at (no permission) is left for the
// saves to report.
bool settingsFolderUsable(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(folder, error);
    while (fs::symlink_status(path, error).type() == fs::file_type::not_found &&
           path.has_relative_path()) {
        path = path.parent_path();
    }
    const auto status = fs::status(path, error);
    if (error == std::errc::too_many_symbolic_link_levels) {
        return false;
    }
    return !fs::status_known(status) || fs::is_directory(status);
}

// Why the settings folder cannot hold the settings, or nothing.
std::optional<std::string> settingsFolderProblem() {
    const auto folder = platform::defaults::UserDefaults::configurationFolder();
    if (settingsFolderUsable(folder)) {
        return std::nullopt;
    }
    const auto shown = platform::sim::printable(folder.string());
    if (const char* named = std::getenv("NOCTAVO_CONFIG_DIR"); named && *named) {
        return "NOCTAVO_CONFIG_DIR must name a folder, or a place for one (got " + shown + ")";
    }
    return "the settings folder " + shown + " is not a folder; NOCTAVO_CONFIG_DIR can name another";
}

// The command line and the environment, or nothing once the refusal is printed.
std::optional<Options> readOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            options.help = true;
        } else if (argument == "--empty") {
            options.empty = true;
        } else {
            std::cerr << "noctavo: "
                      << (argument.starts_with("-") ? "unknown option " : "unexpected argument ")
                      << platform::sim::shownArgument(argument) << "\n"
                      << kUsage;
            return std::nullopt;
        }
    }
    if (options.help) {
        return options;
    }
    const char* output = std::getenv("NOCTAVO_LOG");
    if (!platform::log::SystemLog::outputNamed(output)) {
        std::cerr << "noctavo: NOCTAVO_LOG must be syslog, or unset for standard error (got "
                  << platform::sim::shownArgument(output) << ")\n";
        return std::nullopt;
    }
    // Like the system's log viewer, the program shows entries from the default level up
    // unless asked for more.
    const char* level = std::getenv("NOCTAVO_LOG_LEVEL");
    if (!platform::sim::setLogLevel(level ? level : "default")) {
        std::cerr << "noctavo: NOCTAVO_LOG_LEVEL must be debug, info, default, error or fault "
                     "(got "
                  << platform::sim::shownArgument(level) << ")\n";
        return std::nullopt;
    }
    if (const auto problem = settingsFolderProblem()) {
        std::cerr << "noctavo: " << *problem << "\n";
        return std::nullopt;
    }
    return options;
}

// The desktop a first run shows: one built-in display, the pointer in its middle.
void plugBuiltinDisplay() {
    platform::sim::SimulatedDesktop::shared().plugDisplay({.name = "Built-in Retina Display",
                                                           .vendor = 0x610,
                                                           .model = 0xA050,
                                                           .serial = 1,
                                                           .builtin = true,
                                                           .size = {1512, 982}});
}

} // namespace

// Runs Noctavo, the menu-bar application, on the simulated desktop, driven by commands on
// standard input.
int main(int argc, char** argv) {
    const auto options = readOptions(argc, argv);
    if (!options) {
        return 2;
    }
    if (options->help) {
        std::cout << kUsage;
        return 0;
    }
    const bool empty = options->empty;
    // The console's time is the script's own: the clock moves only while a line takes time, so
    // a script gives the same result pasted or typed.
    platform::runtime::ExecutorDriver::shared().useVirtualClock();
    // The window server is up before the client, behind every platform seam.
    platform::sim::SimulatedDesktop::install();
    platform::runtime::setMainBundleIdentifier("com.noctavo.app");
    auto storyboard = std::make_shared<platform::appkit::Storyboard>();
    noctavo::registerEngineWindows(*storyboard);
    platform::appkit::Storyboard::setMainStoryboard(storyboard);
    if (!empty) {
        plugBuiltinDisplay();
    }

    // The menu-bar application: its delegate builds the display list, rebuilds it whenever the
    // screens change, and puts the icon into the menu bar.
    auto& executor = platform::runtime::MainExecutor::shared();
    noctavo::NoctavoApp app;
    executor.post([&app] { app.launch(); });

    platform::sim::Console console(std::cin, std::cout);
    console.addCommand("status",
                       "status: the master level, then each display's level and way of dimming "
                       "(gamma or overlay), or why it cannot be dimmed",
                       status);
    noctavo::addApplicationCommands(console, app);
    noctavo::addSettingCommands(console);
    platform::sim::addSystemStateCommands(console);
    noctavo::addGalleryCommand(console);
    console.setIntroduction(std::string("Noctavo, a display dimmer, on a simulated desktop ") +
                            (empty ? "with no display (started with --empty)"
                                   : "with one built-in display (--empty starts it with none)") +
                            ". It reads commands, one a line: help lists them, quit ends.");
    console.setInteractive(isatty(STDIN_FILENO));
    console.start();
    executor.run();
    return 0;
}
