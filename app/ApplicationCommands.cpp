#include "app/ApplicationCommands.hpp"

#include "app-frame/StatusBarController.hpp"
#include "app/ApplicationState.hpp"
#include "app/NoctavoApp.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Pointer.hpp"
#include "platform/appkit/Screen.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/keyboard/KeyboardLayoutService.hpp"
#include "platform/keyboard/LayoutKey.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/ConsoleError.hpp"
#include "platform/sim/ConsoleText.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "platform/ui/HostingView.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <tuple>
#include <utility>

namespace noctavo {

namespace {

using platform::Point;
using platform::Rect;
using platform::appkit::EventType;
using platform::keyboard::LayoutKey;
using platform::keyboard::ModifierKey;
using platform::sim::ConsoleError;
using platform::sim::SimulatedDesktop;
using Arguments = platform::sim::Console::Arguments;

constexpr int kDragSteps = 10;
constexpr std::chrono::milliseconds kRestOnHover{250};

std::optional<Point> parsePoint(const std::string& text) {
    std::istringstream in(text);
    double x = 0, y = 0;
    char comma = 0;
    if (in >> x >> comma >> y && comma == ',' && in.peek() == EOF && std::isfinite(x) &&
        std::isfinite(y) && std::abs(x) < 1e6 && std::abs(y) < 1e6) {
        return Point{x, y};
    }
    return std::nullopt;
}

// A control of a hosted view tree, on screen: the window's frame, the hosting view within
// it, the part of the control that shows within the tree (top-left coordinates); none while a
// scroll view keeps all of it out of sight.
std::optional<Rect> controlFrame(const std::string& id) {
    for (const auto& window : platform::appkit::Application::shared().windows()) {
        auto hosting = std::dynamic_pointer_cast<platform::ui::HostingView>(window->contentView());
        if (!window->isVisible() || !hosting) {
            continue;
        }
        if (auto control = hosting->host().visibleFrameOf(id)) {
            return hosting->screenRect(*control);
        }
    }
    return std::nullopt;
}

Point centre(const Rect& r) {
    return {r.midX(), r.midY()};
}

// A control whose middle lies on no screen (its window stayed where a display was) cannot
// be pointed at.
std::optional<Rect> onAScreen(std::optional<Rect> frame) {
    const auto screens = platform::appkit::Screen::screens();
    if (frame && std::none_of(screens.begin(), screens.end(), [&frame](const auto& screen) {
            return platform::graphics::contains(screen->frame(), centre(*frame));
        })) {
        return std::nullopt;
    }
    return frame;
}

Rect requireTarget(const NoctavoApp& app, const Arguments& args, const std::string& name) {
    const auto target = args.text(name);
    auto frame = targetFrame(app, target);
    if (!frame) {
        throw ConsoleError(args.command() + ": nothing named " +
                           platform::sim::shownArgument(target) + " is on screen");
    }
    return *frame;
}

// The pointer goes there as a user's would, so what shows under the pointer shows.
void movePointer(Point point) {
    auto& desktop = SimulatedDesktop::shared();
    desktop.movePointer(point);
    desktop.mouseEvent(EventType::mouseMoved);
}

// A click at a point on no screen still happens, and says where it went, as `pointer` does.
std::string click(const NoctavoApp& app, const Arguments& args) {
    movePointer(centre(requireTarget(app, args, "TARGET")));
    auto& desktop = SimulatedDesktop::shared();
    desktop.click();
    if (!desktop.displayServices().screenUnderPointer()) {
        return "click: on no screen (displays lists where the screens are)";
    }
    return "";
}

// Drags from the target to a point ("X,Y"), or along a control to a fraction of its length:
// its width from the left, or, for an upright control, its height from the bottom.
std::string drag(const NoctavoApp& app, const Arguments& args) {
    const Rect from = requireTarget(app, args, "FROM");
    const std::string to = args.text("TO");
    Point end;
    if (auto point = parsePoint(to)) {
        end = *point;
    } else {
        const double fraction = args.number("TO", 0, 1);
        end = from.height() > from.width()
                  ? Point{from.midX(), from.minY() + fraction * from.height()}
                  : Point{from.minX() + fraction * from.width(), from.midY()};
    }
    auto& desktop = SimulatedDesktop::shared();
    const Point start = centre(from);
    movePointer(start);
    desktop.mouseEvent(EventType::leftMouseDown);
    for (int step = 1; step <= kDragSteps; ++step) {
        const double t = static_cast<double>(step) / kDragSteps;
        desktop.movePointer({start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t});
        desktop.mouseEvent(EventType::leftMouseDragged);
    }
    desktop.mouseEvent(EventType::leftMouseUp);
    return "";
}

// Just beside the target, on a screen: left of it, else right of it.
Point beside(const Rect& target) {
    const Point left{target.minX() - 2, target.midY()};
    return onAScreen(Rect{left, {0, 0}}) ? left : Point{target.maxX() + 2, target.midY()};
}

// The pointer comes onto the target and moves a little on it, as a hand does, and rests there;
// the next line waits until it has rested long enough for a slider to listen to the wheel. A
// pointer already on the target steps off it first, so the target sees it come in and move.
std::string hover(const NoctavoApp& app, const Arguments& args) {
    const Rect target = requireTarget(app, args, "TARGET");
    const Point point = centre(target);
    if (platform::graphics::contains(platform::graphics::insetBy(target, -1, -1),
                                     platform::appkit::mouseLocation())) {
        movePointer(beside(target));
    }
    movePointer(point);
    movePointer({point.x + 1, point.y});
    platform::runtime::MainExecutor::shared().scheduleAfter(kRestOnHover, args.finishLater());
    return "";
}

// The key that types the character in the current layout, and whether it needs Shift.
std::optional<std::pair<LayoutKey, bool>> keyTyping(const std::string& character) {
    const auto& layouts = platform::keyboard::KeyboardLayoutService::shared();
    for (const bool shift : {false, true}) {
        const auto flags =
            shift ? platform::input::modifier::shift : platform::input::ModifierFlags{0};
        for (uint16_t code = 0; code < 128; ++code) {
            if (layouts.character(code, flags) == character) {
                if (const auto key = platform::keyboard::layoutKeyForQWERTYCode(code)) {
                    return std::pair{*key, shift};
                }
            }
        }
    }
    return std::nullopt;
}

// "cmd-w", "shift-cmd-z": modifiers, then the key, joined by "-". The key is a key's name
// (w, four, return, delete) or else a character the current layout types (4, A, ?), with
// Shift added when the character needs it.
std::string type(const Arguments& args) {
    std::vector<std::string> parts;
    std::istringstream in(args.text("COMBINATION", 64));
    for (std::string part; std::getline(in, part, '-');) {
        parts.push_back(part);
    }
    auto key = parts.empty() ? std::nullopt : platform::keyboard::layoutKeyNamed(parts.back());
    bool needsShift = false;
    if (!key && !parts.empty() && !parts.back().empty()) {
        if (const auto typing = keyTyping(parts.back())) {
            std::tie(key, needsShift) = *typing;
        }
    }
    if (!key) {
        args.refuse("COMBINATION",
                    "must end in a key name such as w, four, return or delete, or a character "
                    "the keyboard types");
    }
    std::vector<ModifierKey> modifiers;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto& m = parts[i];
        if (m == "cmd" || m == "command") {
            modifiers.push_back(ModifierKey::leftCommand);
        } else if (m == "shift") {
            modifiers.push_back(ModifierKey::leftShift);
        } else if (m == "ctrl" || m == "control") {
            modifiers.push_back(ModifierKey::leftControl);
        } else if (m == "opt" || m == "option" || m == "alt") {
            modifiers.push_back(ModifierKey::leftOption);
        } else {
            args.refuse("COMBINATION", "takes the modifiers cmd, shift, ctrl and opt");
        }
    }
    if (needsShift &&
        std::find(modifiers.begin(), modifiers.end(), ModifierKey::leftShift) == modifiers.end()) {
        modifiers.push_back(ModifierKey::leftShift);
    }
    // The next line waits until the key and its modifiers are up again, so a Shift typed here
    // does not reach the next key.
    platform::sim::SimulatedKeyboard::shared().press(*key, modifiers, std::chrono::milliseconds{0},
                                                     args.finishLater());
    return "";
}

std::string appearance(const Arguments& args) {
    const auto mode = args.text("MODE");
    if (mode != "light" && mode != "dark") {
        args.refuse("MODE", "must be light or dark");
    }
    SimulatedDesktop::shared().setAppearance({mode == "dark"
                                                  ? platform::appkit::Appearance::darkAqua
                                                  : platform::appkit::Appearance::aqua});
    return "";
}

} // namespace

std::optional<Rect> targetFrame(const NoctavoApp& app, const std::string& target) {
    if (auto point = parsePoint(target)) {
        return Rect{*point, {0, 0}};
    }
    if (target == "statusitem") {
        const auto& bar = app.appDelegate->statusBar;
        if (!bar || !bar->statusItem->isVisible()) {
            return std::nullopt;
        }
        return onAScreen(bar->statusItem->button()->window()->frame());
    }
    return onAScreen(controlFrame(target));
}

void addApplicationCommands(platform::sim::Console& console, NoctavoApp& app) {
    console.addCommand("click",
                       "click TARGET: clicks the status item (statusitem), a control of the "
                       "panel or the settings (settings, quit, reset, slider-all, slider-ID, "
                       "exclude-ID, toggle-KEY, help-black, ...) or the point X,Y",
                       [&app](const Arguments& args) { return click(app, args); });
    console.addCommand("drag",
                       "drag FROM TO: drags from a control or X,Y to the point X,Y, or along a "
                       "control to a fraction of its width (drag slider-all 0.5; an upright "
                       "control: of its height, from the bottom)",
                       [&app](const Arguments& args) { return drag(app, args); });
    console.addCommand("hover",
                       "hover TARGET: rests the pointer on a control or X,Y (250 ms), so that "
                       "what shows on hover shows and `scroll` turns the wheel over it",
                       [&app](const Arguments& args) { return hover(app, args); });
    console.addCommand("type",
                       "type COMBINATION: types a key combination such as cmd-w, cmd-q or "
                       "shift-cmd-z; the key is a name (w, four, return, delete) or a character "
                       "the keyboard types (4, A, ?); what no menu takes goes to the key window "
                       "(a text field being edited types the key's character)",
                       type);
    console.addCommand("activate", "activate: activates the application, as opening it again does",
                       [](const Arguments&) {
                           platform::appkit::Application::shared().activate(true);
                           return std::string();
                       });
    console.addCommand("appearance",
                       "appearance MODE: switches the system appearance to light or dark",
                       appearance);
    console.addCommand("state",
                       "state: the application's state as one JSON object (the panel, its "
                       "rows, the settings, the master, the shown gallery's values)",
                       [&app](const Arguments&) { return applicationState(app).dump(); });
}

} // namespace noctavo
