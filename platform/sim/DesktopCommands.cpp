/*
 * Registers the simulated desktop's console commands, each by its usage line and a handler. A
 * handler reads its checked arguments through Console::Arguments, acts on the shared
 * SimulatedDesktop or another shared service, and returns its answer, empty for none; a refusal
 * goes through args.refuse or a thrown ConsoleError. The commands whose effect runs on the clock
 * (plug, unplug, press, scroll, sleep) hand args.finishLater() to that effect, and their usage
 * lines say the next line waits for it. addDesktopCommands joins the display, input and system
 * groups with the screen-content and open-panel commands.
 */
#include "platform/sim/DesktopCommands.hpp"

#include "platform/appkit/WindowServer.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/keyboard/LayoutKey.hpp"
#include "platform/sim/Console.hpp"
#include "platform/sim/ConsoleError.hpp"
#include "platform/sim/ConsoleText.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/LogLevel.hpp"
#include "platform/sim/ScreenContentCommands.hpp"
#include "platform/sim/ScrollGestures.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "platform/sim/SimulatedOpenPanel.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>

namespace platform::sim {

namespace {

using Arguments = Console::Arguments;
using defaults::PlistValue;
using defaults::UserDefaults;

// Bounds both the DY and the dx clicks of one scroll line, in either direction.
constexpr int64_t kMostWheelClicks = 1000; // one line's turn of the wheel
// A plug or unplug is answered after this, so that the application's reaction (a rebuilt
// list, the panel hidden after its short debounce) is done before the next line.
constexpr std::chrono::milliseconds kDisplaySettles{100};
constexpr double kLongestSwipe = 100'000; // points of one swipe
// A picture stays within what the drawing library takes a side and a few hundred MB in all.
constexpr double kMaxPictureSide = 32767;
constexpr double kMaxPicturePixels = 64.0 * 1024 * 1024;

// Reads the option within 0..UINT32_MAX, so the cast to uint32_t keeps its value; the fallback is
// passed through as the option's default.
uint32_t unsigned32Or(const Arguments& args, std::string_view name, uint32_t fallback) {
    return static_cast<uint32_t>(args.integerOr(name, fallback, 0, UINT32_MAX));
}

// Options not given keep DisplaySetup's own vendor, model and serial; width and height default to
// 1920 by 1080, each within 1..kMaxDisplaySide; gamma counts as readable unless the unreadable
// flag is given.
DisplaySetup displaySetup(const Arguments& args) {
    constexpr auto kSide = static_cast<int64_t>(kMaxDisplaySide);
    DisplaySetup spec;
    spec.name = args.text("NAME", kMaxDisplayNameLength);
    // A name is one word on the line, so "Studio_Display" becomes "Studio Display".
    std::replace(spec.name.begin(), spec.name.end(), '_', ' ');
    spec.vendor = unsigned32Or(args, "vendor", spec.vendor);
    spec.model = unsigned32Or(args, "model", spec.model);
    spec.serial = unsigned32Or(args, "serial", spec.serial);
    spec.builtin = args.flag("builtin");
    spec.gammaReadable = !args.flag("unreadable");
    spec.size = {static_cast<double>(args.integerOr("width", 1920, 1, kSide)),
                 static_cast<double>(args.integerOr("height", 1080, 1, kSide))};
    // 0 when absent, which displays() reads as mirroring nothing.
    spec.mirrorsDisplay = unsigned32Or(args, "mirrors", 0);
    return spec;
}

std::string plug(const Arguments& args) {
    auto& desktop = SimulatedDesktop::shared();
    const DisplaySetup spec = displaySetup(args);
    // The mirror's target is checked before anything is plugged, and only when mirrors= is given,
    // so the default 0 is never looked up.
    if (args.given("mirrors") && !desktop.displayServices().display(spec.mirrorsDisplay)) {
        args.refuse("mirrors", "is not a plugged display");
    }
    try {
        const auto id = desktop.plugDisplay(spec);
        desktop.displayServices().afterAnnouncements(kDisplaySettles, args.finishLater());
        return "display " + std::to_string(id);
    } catch (const std::invalid_argument& refused) {
        throw ConsoleError("plug: " + std::string(refused.what()));
    }
}

// Frames in bottom-left global coordinates, the pointer's.
std::string displays() {
    // Each display gives one line such as "2 Side: x=1920 y=0 width=1280 height=800, dimmed"; its
    // frame is flipped against the primary display's height into the pointer's coordinates.
    std::ostringstream text;
    auto& services = SimulatedDesktop::shared().displayServices();
    const double primaryHeight = services.primaryHeight();
    for (const auto& spec : services.displays()) {
        const Rect frame = flipped(Rect{*spec.position, spec.size}, primaryHeight);
        text << *spec.id << ' ' << spec.name << (spec.builtin ? " (built-in)" : "")
             << ": x=" << frame.minX() << " y=" << frame.minY() << " width=" << frame.width()
             << " height=" << frame.height();
        if (spec.mirrorsDisplay != 0)
            text << ", mirrors " << spec.mirrorsDisplay;
        // A display the services do not report as calibrated is listed as dimmed.
        text << (services.isCalibrated(*spec.id) ? ", calibrated" : ", dimmed") << '\n';
    }
    // No display leaves the stream empty, and the answer says so instead of being blank.
    return text.str().empty() ? "no displays" : text.str();
}

std::string pointer(const Arguments& args) {
    const Point location{args.number("X", -kFarthestPoint, kFarthestPoint),
                         args.number("Y", -kFarthestPoint, kFarthestPoint)};
    auto& desktop = SimulatedDesktop::shared();
    desktop.movePointer(location);
    // The move stands even off every screen; the answer is a note, not a refusal.
    if (!desktop.displayServices().screenUnderPointer()) {
        return "pointer: on no screen now (displays lists where the screens are)";
    }
    return "";
}

// Wheel clicks come a notch at a time, a swipe runs its phases and glide; both on the clock,
// and the next line waits for them.
std::string scroll(const Arguments& args) {
    const bool inverted = args.flag("inverted");
    // With swipe, DY and dx are points as real numbers within 100000; without it, they are whole
    // wheel clicks within 1000, which the int casts keep.
    if (args.flag("swipe")) {
        trackpadSwipe({.deltaX = args.numberOr("dx", 0, -kLongestSwipe, kLongestSwipe),
                       .deltaY = args.number("DY", -kLongestSwipe, kLongestSwipe),
                       .inverted = inverted},
                      args.finishLater());
        return "";
    }
    turnWheel(static_cast<int>(args.integerOr("dx", 0, -kMostWheelClicks, kMostWheelClicks)),
              static_cast<int>(args.integer("DY", -kMostWheelClicks, kMostWheelClicks)), inverted,
              args.finishLater());
    return "";
}

// Only the left-hand keys stand for the flags, shift listed before control.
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
    // Lowercased first, so "F1" or "Return" finds the same key as "f1" or "return".
    std::string name = args.text("KEY");
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto key = keyboard::layoutKeyNamed(name);
    if (!key) {
        args.refuse("KEY", "is not a key name (a to z, 0 to 9, f1 to f20, return, space, ...)");
    }
    // A hold of 0 by default, and at most the longest a line may take.
    const auto hold = std::chrono::milliseconds(args.integerOr("hold", 0, 0, kLongestLineMs));
    sim::SimulatedKeyboard::shared().press(*key, modifiers(args), hold, args.finishLater());
    return "";
}

// The picture's size in pixels, as the compositor will make it: the bounding box of the
// screens at the scale.
std::optional<std::pair<double, double>> pictureSize(double scale) {
    // Example: two screens side by side, 1440 and 1281 points wide, make bounds 2721 wide; at
    // scale 1.5 that is 4081.5, rounded up to 4082 pixels.
    const auto layouts = appkit::WindowServer::shared().screenLayouts();
    if (layouts.empty()) {
        return std::nullopt;
    }
    Rect bounds = layouts.front().frameTopLeft;
    for (const auto& layout : layouts) {
        bounds = graphics::unionOf(bounds, layout.frameTopLeft);
    }
    return std::pair{std::ceil(bounds.width() * scale), std::ceil(bounds.height() * scale)};
}

std::string picture(const Arguments& args) {
    const double scale = args.numberOr("scale", 1, 0.1, 4);
    const auto path = args.pngFile("FILE");
    // The size is checked before DesktopPicture::writePNG is called, so a picture too large is
    // refused with its numbers and no file is touched.
    const auto size = pictureSize(scale);
    if (!size) {
        throw ConsoleError("picture: no display is plugged");
    }
    const auto [width, height] = *size;
    // Example: three 1920 by 1080 screens in a row at scale 4 make 23040 by 4320, under 32767 a
    // side but 99,532,800 pixels, over 67,108,864, so refused.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        const auto whole = [](double value) { return std::to_string(std::llround(value)); };
        throw ConsoleError("picture: the picture would be " + whole(width) + "x" + whole(height) +
                           " pixels, more than " + whole(kMaxPictureSide) + " a side or " +
                           whole(kMaxPicturePixels) + " in all: try a smaller scale");
    }
    std::string reason;
    if (!DesktopPicture::writePNG(path.string(), scale, &reason)) {
        // The reason may hold the path the user typed, so it is escaped like the path in the
        // answer.
        throw ConsoleError("picture: " + printable(reason));
    }
    return "wrote " + printable(path.string());
}

std::string logLevel(const Arguments& args) {
    // setLogLevel's false for the word becomes a refusal naming the accepted levels.
    if (!setLogLevel(args.text("LEVEL"))) {
        args.refuse("LEVEL", "must be debug, info, default, error or fault");
    }
    return "";
}

void addDisplayCommands(Console& console, SimulatedDesktop& desktop) {
    console.addCommand("plug",
                       "plug NAME [vendor=N] [model=N] [serial=N] [width=W] [height=H] [builtin] "
                       "[unreadable] [mirrors=ID]: attaches a display (_ stands for a space in "
                       "NAME; numbers may be written 0x...); mirrors=ID makes it a mirror of "
                       "display ID, the two a mirror set; the next line waits until the "
                       "application has taken it in",
                       plug);
    console.addCommand(
        "unplug",
        "unplug ID: detaches a display; the next line waits until the application has "
        "taken it in",
        [&desktop](const Arguments& args) {
            // ID spans 0..UINT32_MAX, matching the uint32_t cast.
            const auto id = static_cast<uint32_t>(args.integer("ID", 0, UINT32_MAX));
            // An unknown ID is answered, not refused, and the line does not wait.
            if (!desktop.unplugDisplay(id)) {
                return "unplug: no display " + std::to_string(id);
            }
            desktop.displayServices().afterAnnouncements(kDisplaySettles, args.finishLater());
            return std::string();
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
    console.addCommand("scroll",
                       "scroll DY [dx=DX] [swipe] [inverted]: turns the mouse wheel DY clicks up "
                       "(negative: down) and DX sideways at the pointer, a click every 25 ms; "
                       "with swipe, a two-finger trackpad swipe of DY and DX points that runs "
                       "its phases and then glides; inverted: natural scrolling; the next line "
                       "waits",
                       scroll);
    console.addCommand("launch", "launch BUNDLE-ID: starts another application",
                       [&desktop](const Arguments& args) {
                           // The bundle ID is capped at kMaxNameLength bytes and passed as both of
                           // startApplication's first two arguments; the answer is the process ID
                           // it returns.
                           const auto id = args.text("BUNDLE-ID", kMaxNameLength);
                           return "pid " + std::to_string(desktop.startApplication(id, id, false));
                       });
    console.addCommand("terminate", "terminate PID: quits another application",
                       [&desktop](const Arguments& args) {
                           // PID spans 0..INT32_MAX; as with unplug, an unknown one is answered
                           // rather than refused.
                           const auto pid = static_cast<int32_t>(args.integer("PID", 0, INT32_MAX));
                           return desktop.quitApplication(pid)
                                      ? ""
                                      : "terminate: no application " + std::to_string(pid);
                       });
}

void addSystemCommands(Console& console, SimulatedDesktop& desktop) {
    // default and global differ only in the domain writeSetting writes to.
    console.addCommand("default",
                       "default KEY VALUE: another process writes the application's setting",
                       [](const Arguments& args) {
                           writeSetting(args, UserDefaults::Domain::Application);
                           return std::string();
                       });
    console.addCommand("global", "global KEY VALUE: another process writes a global preference",
                       [](const Arguments& args) {
                           writeSetting(args, UserDefaults::Domain::Global);
                           return std::string();
                       });
    console.addCommand(
        "sleep", "sleep SECONDS: the machine sleeps that long and wakes; the next line waits",
        [&desktop](const Arguments& args) {
            // SECONDS is at most 86400, kLongestLineMs in whole seconds, so the sleep stays within
            // a line's longest.
            desktop.sleep(std::chrono::seconds(args.integer("SECONDS", 0, kLongestLineMs / 1000)),
                          args.finishLater());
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

// Tried in order: exactly true or false, then a whole number, then a number, each only when it
// takes the whole text. "42" is the integer 42; "4.5" reads 4 with text left over, then 4.5 as a
// double; "1e3" becomes 1000.0; "TRUE", "12abc" and "" stay text. A whole number out of range
// makes stoll throw, so it also stays text, never tried as a double.
PlistValue typedSettingValue(const std::string& text) {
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

void writeSetting(const Arguments& args, UserDefaults::Domain domain) {
    // KEY is capped at kMaxNameLength; VALUE is typed first, so "3" is stored as a number, not
    // text.
    if (!UserDefaults::standard().setFromAnotherProcess(domain, args.text("KEY", kMaxNameLength),
                                                        typedSettingValue(args.text("VALUE")))) {
        args.refuse("VALUE", "is refused by the settings store (its log line says why)");
    }
}

void addDesktopCommands(Console& console) {
    // Captured by reference in the commands' lambdas, so the shared desktop must outlive the
    // console's commands.
    auto& desktop = SimulatedDesktop::shared();
    addDisplayCommands(console, desktop);
    addInputCommands(console, desktop);
    addSystemCommands(console, desktop);
    addScreenContentCommands(console);
    addOpenPanelCommands(console);
}

} // namespace platform::sim
