#include "platform/sim/DesktopCommands.hpp"

#include "platform/defaults/UserDefaults.hpp"
#include "platform/keyboard/LayoutKey.hpp"
#include "platform/keyboard/SimulatedKeyboard.hpp"
#include "platform/sim/Console.hpp"
#include "platform/sim/ConsoleError.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/LogLevel.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>

namespace platform::sim {

namespace {

using Arguments = Console::Arguments;
using defaults::PlistValue;
using defaults::UserDefaults;

constexpr int64_t kOneDayMs = 86'400'000;
constexpr double kFarthestPointer = 1e6; // points from the origin, far beyond any screen

// A stored value written as the user would type it: true/false, a number, or text.
PlistValue plistValue(const std::string& text) {
    if (text == "true" || text == "false") {
        return text == "true";
    }
    try {
        size_t used = 0;
        const long long whole = std::stoll(text, &used);
        if (used == text.size())
            return PlistValue(int64_t{whole});
        const double fraction = std::stod(text, &used);
        if (used == text.size())
            return fraction;
    } catch (const std::exception&) {
    }
    return text;
}

uint32_t unsigned32Or(const Arguments& args, std::string_view name, uint32_t fallback) {
    return static_cast<uint32_t>(args.integerOr(name, fallback, 0, UINT32_MAX));
}

std::string plug(const Arguments& args) {
    DisplaySetup spec;
    spec.name = args.text("NAME", kMaxNameLength);
    std::replace(spec.name.begin(), spec.name.end(), '_', ' ');
    spec.vendor = unsigned32Or(args, "vendor", spec.vendor);
    spec.model = unsigned32Or(args, "model", spec.model);
    spec.serial = unsigned32Or(args, "serial", spec.serial);
    spec.builtin = args.flag("builtin");
    spec.gammaReadable = !args.flag("unreadable");
    spec.size = {static_cast<double>(args.integerOr("width", 1920, 1, 16384)),
                 static_cast<double>(args.integerOr("height", 1080, 1, 16384))};
    spec.mirrorSet = static_cast<int32_t>(args.integerOr("mirrorset", 0, INT32_MIN, INT32_MAX));
    spec.mirrorsDisplay = unsigned32Or(args, "mirrors", 0);
    return "display " + std::to_string(SimulatedDesktop::shared().plugDisplay(spec));
}

std::string displays() {
    std::ostringstream text;
    auto& services = SimulatedDesktop::shared().displayServices();
    for (const auto& spec : services.displays()) {
        text << *spec.id << ' ' << spec.name << (spec.builtin ? " (built-in)" : "")
             << (services.isCalibrated(*spec.id) ? " calibrated" : " dimmed") << '\n';
    }
    return text.str();
}

std::string pointer(const Arguments& args) {
    const Point location{args.number("X", -kFarthestPointer, kFarthestPointer),
                         args.number("Y", -kFarthestPointer, kFarthestPointer)};
    SimulatedDesktop::shared().movePointer(location);
    return "";
}

std::vector<keyboard::ModifierKey> modifiers(const Arguments& args) {
    std::vector<keyboard::ModifierKey> held;
    if (args.flag("shift"))
        held.push_back(keyboard::ModifierKey::leftShift);
    if (args.flag("control"))
        held.push_back(keyboard::ModifierKey::leftControl);
    return held;
}

// The keys and modifiers go up before the next line runs, whatever the hold.
std::string press(const Arguments& args) {
    std::string name = args.text("KEY");
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto key = keyboard::layoutKeyNamed(name);
    if (!key) {
        args.refuse("KEY", "is not a key name (a to z, 0 to 9, f1 to f20, return, space, ...)");
    }
    const auto hold = std::chrono::milliseconds(args.integerOr("hold", 0, 0, kOneDayMs));
    keyboard::SimulatedKeyboard::shared().press(*key, modifiers(args), hold, args.finishLater());
    return "";
}

std::string setPreference(const Arguments& args, UserDefaults::Domain domain) {
    const auto key = args.text("KEY", kMaxNameLength);
    if (!UserDefaults::standard().setFromAnotherProcess(domain, key,
                                                        plistValue(args.text("VALUE")))) {
        throw ConsoleError(args.command() + ": the settings store cannot keep that value for " +
                           key);
    }
    return "";
}

std::string picture(const Arguments& args) {
    const double scale = args.numberOr("scale", 1, 0.1, 4);
    const auto path = std::filesystem::absolute(args.text("FILE"));
    if (!DesktopPicture::writePNG(path.string(), scale)) {
        throw ConsoleError("picture: cannot write " + path.string());
    }
    return "wrote " + path.string();
}

std::string logLevel(const Arguments& args) {
    if (!setLogLevel(args.text("LEVEL"))) {
        args.refuse("LEVEL", "must be debug, info, default, error or fault");
    }
    return "";
}

void addDisplayCommands(Console& console, SimulatedDesktop& desktop) {
    console.addCommand("plug",
                       "plug NAME [vendor=N] [model=N] [serial=N] [width=W] [height=H] [builtin] "
                       "[unreadable] [mirrorset=N] [mirrors=ID]: attaches a display (_ stands "
                       "for a space in NAME; numbers may be written 0x...)",
                       plug);
    console.addCommand(
        "unplug", "unplug ID: detaches a display", [&desktop](const Arguments& args) {
            const auto id = static_cast<uint32_t>(args.integer("ID", 0, UINT32_MAX));
            return desktop.unplugDisplay(id) ? "" : "unplug: no display " + std::to_string(id);
        });
    console.addCommand("displays", "displays: lists the displays",
                       [](const Arguments&) { return displays(); });
    console.addCommand("pointer", "pointer X Y: moves the pointer (bottom-left coordinates)",
                       pointer);
}

void addInputCommands(Console& console, SimulatedDesktop& desktop) {
    console.addCommand("press",
                       "press KEY [shift] [control] [hold=MS]: presses a key (f1, f2, ...) with "
                       "the modifiers, holds it MS milliseconds (it repeats meanwhile) and lets "
                       "go of it all; the next line waits",
                       press);
    console.addCommand("launch", "launch BUNDLE-ID: starts another application",
                       [&desktop](const Arguments& args) {
                           const auto id = args.text("BUNDLE-ID", kMaxNameLength);
                           return "pid " + std::to_string(desktop.startApplication(id, id, false));
                       });
    console.addCommand("terminate", "terminate PID: quits another application",
                       [&desktop](const Arguments& args) {
                           const auto pid = static_cast<int32_t>(args.integer("PID", 0, INT32_MAX));
                           return desktop.quitApplication(pid)
                                      ? ""
                                      : "terminate: no application " + std::to_string(pid);
                       });
}

void addSystemCommands(Console& console, SimulatedDesktop& desktop) {
    console.addCommand("default",
                       "default KEY VALUE: another process writes the application's setting",
                       [](const Arguments& args) {
                           return setPreference(args, UserDefaults::Domain::Application);
                       });
    console.addCommand(
        "global", "global KEY VALUE: another process writes a global preference",
        [](const Arguments& args) { return setPreference(args, UserDefaults::Domain::Global); });
    console.addCommand("sleep", "sleep SECONDS: the machine sleeps that long and wakes",
                       [&desktop](const Arguments& args) {
                           desktop.sleep(
                               std::chrono::seconds(args.integer("SECONDS", 0, kOneDayMs / 1000)));
                           return std::string();
                       });
    console.addCommand("picture",
                       "picture FILE.png [scale=S]: writes what the displays show (relative to "
                       "the folder the program started in)",
                       picture);
    console.addCommand("log",
                       "log LEVEL: shows log lines of LEVEL and above on standard error (debug, "
                       "info, default, error, fault)",
                       logLevel);
}

} // namespace

void addDesktopCommands(Console& console) {
    auto& desktop = SimulatedDesktop::shared();
    addDisplayCommands(console, desktop);
    addInputCommands(console, desktop);
    addSystemCommands(console, desktop);
}

} // namespace platform::sim
