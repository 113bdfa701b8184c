/*
 * Registers console commands that open, move and close other applications' windows and set a
 * display's wallpaper. Each command reads its arguments and turns a CONTENT argument into a colour
 * or a decoded PNG. It then hands the result to the shared OtherWindows list or to DesktopPicture.
 * Bad arguments are refused through the console's arguments, and an unknown window raises a
 * ConsoleError. open-window needs at least one screen, and wallpaper needs the given display to be
 * plugged.
 */
#include "platform/sim/ScreenContentCommands.hpp"

#include "platform/render/Canvas.hpp"
#include "platform/render/PngReader.hpp"
#include "platform/sim/Console.hpp"
#include "platform/sim/ConsoleError.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/OtherWindows.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <cairo.h>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>

namespace platform::sim {

namespace {

using Arguments = Console::Arguments;

constexpr const char* kContentHelp = "a colour (white, black, grey, red, green, blue or "
                                     "#RRGGBB) or a PNG file";

// Names match exactly, case included; otherwise only # followed by six hex digits is taken, so
// #FF8000 gives red 1, green 128/255 and blue 0, and anything else yields none.
std::optional<graphics::RGBA> namedColor(const std::string& text) {
    static const std::map<std::string, graphics::RGBA> names{
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}}, {"grey", {0.5, 0.5, 0.5, 1}},
        {"gray", {0.5, 0.5, 0.5, 1}}, {"red", {1, 0, 0, 1}},   {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}}};
    if (auto found = names.find(text); found != names.end()) {
        return found->second;
    }
    if (text.size() != 7 || text[0] != '#' ||
        !std::all_of(text.begin() + 1, text.end(),
                     [](unsigned char c) { return std::isxdigit(c); })) {
        return std::nullopt;
    }
    // All six digits were checked as hex just above, so the value fits in 24 bits.
    const unsigned long rgb = std::stoul(text.substr(1), nullptr, 16);
    return graphics::RGBA{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, 1};
}

// The largest picture the desktop could show, in pixels a side. A display has one pixel per
// point and at most kMaxDisplaySide points a side; so has another application's window, which
// scales its picture to its frame, and a wallpaper is scaled to its screen. A larger picture
// would only ever be shown smaller, after costing its whole size in memory to decode.
constexpr int kMaxShownPictureSide = static_cast<int>(kMaxDisplaySide);

// A colour, or the picture of a PNG file (relative to the folder the program started in).
OtherWindows::Content content(const Arguments& args, std::string_view name) {
    using Outcome = render::PngReading::Outcome;
    const std::string text = args.text(name);
    // A colour is tried first, so a file whose name is a colour name is never read as a picture.
    if (auto color = namedColor(text)) {
        return *color;
    }
    // The reader is given the largest side the desktop shows, and a larger picture comes back as
    // too large.
    auto reading = render::readPng(text, kMaxShownPictureSide);
    switch (reading.outcome) {
    case Outcome::read:
        return std::move(*reading.image);
    case Outcome::notRegularFile:
        args.refuse(name, "is not a regular file");
    case Outcome::tooLarge:
        args.refuse(name, "is a picture of " + std::to_string(reading.width) + "x" +
                              std::to_string(reading.height) +
                              " pixels, more than the desktop shows (" +
                              std::to_string(kMaxShownPictureSide) + " a side)");
    case Outcome::unreadable:
        break;
    }
    args.refuse(name, std::string("is not ") + kContentHelp + " that can be read");
}

render::Image filled(graphics::Size size, const graphics::RGBA& color) {
    // Sides in points are rounded up to whole pixels, so 1920.5 wide gives 1921, and the canvas
    // fills the whole rectangle at scale 1.
    render::Image image(static_cast<int>(std::ceil(size.width)),
                        static_cast<int>(std::ceil(size.height)));
    cairo_t* cr = render::Canvas::createContext(image);
    render::Canvas canvas(cr, 1);
    graphics::Path all;
    all.addRect(graphics::Rect{{0, 0}, size});
    canvas.fill(all, color);
    cairo_destroy(cr);
    return image;
}

std::string openWindow(const Arguments& args) {
    const auto screens = SimulatedDesktop::shared().windowServer().screenLayouts();
    if (screens.empty()) {
        throw ConsoleError("open-window: no display is plugged");
    }
    const auto what = content(args, "CONTENT");
    // The position defaults to 0 0 and must lie within kFarthestPoint of the origin; the size
    // defaults to 800 by 600, each side from 1 to kMaxDisplaySide points.
    const Rect frame{{args.numberOr("x", 0, -kFarthestPoint, kFarthestPoint),
                      args.numberOr("y", 0, -kFarthestPoint, kFarthestPoint)},
                     {args.numberOr("width", 800, 1, kMaxDisplaySide),
                      args.numberOr("height", 600, 1, kMaxDisplaySide)}};
    return "window " + std::to_string(OtherWindows::shared().open(frame, what));
}

int windowNumber(const Arguments& args) {
    // Window numbers start at 1, so 0 and negative numbers are refused.
    return static_cast<int>(args.integer("N", 1, INT32_MAX));
}

std::string moveWindow(const Arguments& args) {
    const int number = windowNumber(args);
    const Point origin{args.number("X", -kFarthestPoint, kFarthestPoint),
                       args.number("Y", -kFarthestPoint, kFarthestPoint)};
    if (!OtherWindows::shared().move(number, origin)) {
        throw ConsoleError("move-window: no window " + std::to_string(number));
    }
    return "";
}

std::string closeWindow(const Arguments& args) {
    const int number = windowNumber(args);
    if (!OtherWindows::shared().close(number)) {
        throw ConsoleError("close-window: no window " + std::to_string(number));
    }
    return "";
}

std::string wallpaper(const Arguments& args) {
    // The ID is checked against the plugged displays before the content is read.
    const auto id = static_cast<displays::DisplayID>(args.integer("ID", 0, UINT32_MAX));
    const auto display = SimulatedDesktop::shared().displayServices().display(id);
    if (!display) {
        args.refuse("ID", "is not a plugged display");
    }
    // The word default clears the custom wallpaper, so the generated one is drawn again.
    if (args.text("CONTENT") == "default") {
        DesktopPicture::setWallpaper(id, std::nullopt);
        return "";
    }
    const auto what = content(args, "CONTENT");
    if (const auto* color = std::get_if<graphics::RGBA>(&what)) {
        // A colour becomes an image of the display's size filled with it; a picture is handed over
        // as read and is scaled to the screen when drawn.
        DesktopPicture::setWallpaper(id, filled(display->size, *color));
    } else {
        DesktopPicture::setWallpaper(id, std::get<render::Image>(what));
    }
    return "";
}

} // namespace

void addScreenContentCommands(Console& console) {
    console.addCommand("open-window",
                       std::string("open-window CONTENT [x=X] [y=Y] [width=W] [height=H]: another "
                                   "application opens a window showing CONTENT, ") +
                           kContentHelp +
                           ", at X Y (bottom-left, default 0 0), W by H points (default 800 by "
                           "600); prints its number",
                       openWindow);
    console.addCommand("move-window", "move-window N X Y: moves another application's window",
                       moveWindow);
    console.addCommand("close-window", "close-window N: closes another application's window",
                       closeWindow);
    console.addCommand("wallpaper",
                       std::string("wallpaper ID CONTENT: the display's wallpaper becomes ") +
                           kContentHelp + ", scaled to the screen, or default",
                       wallpaper);
}

} // namespace platform::sim
