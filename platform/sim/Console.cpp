#include "platform/sim/Console.hpp"

#include "platform/defaults/UserDefaults.hpp"
#include "platform/keyboard/LayoutKey.hpp"
#include "platform/keyboard/SimulatedKeyboard.hpp"
#include "platform/render/DesktopPicture.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <iostream>
#include <sstream>

namespace platform::sim {

namespace {

using defaults::PlistValue;
using defaults::UserDefaults;

Console::Arguments split(const std::string& line) {
    std::istringstream words(line);
    Console::Arguments arguments;
    for (std::string word; words >> word;) {
        arguments.push_back(word);
    }
    return arguments;
}

// "key=value" arguments after the first ones.
std::string option(const Console::Arguments& args, const std::string& key, std::string fallback) {
    for (const auto& arg : args) {
        if (arg.rfind(key + "=", 0) == 0) {
            return arg.substr(key.size() + 1);
        }
    }
    return fallback;
}

bool flag(const Console::Arguments& args, const std::string& name) {
    return std::find(args.begin(), args.end(), name) != args.end();
}

double number(const std::string& text) {
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
    }
    if (used == 0 || used != text.size() || !std::isfinite(value)) {
        throw std::invalid_argument("not a number: " + text);
    }
    return value;
}

// A whole number within [low, high]; anything else is refused, never cast out of range.
int64_t integer(const std::string& text, int64_t low, int64_t high) {
    const double value = number(text);
    if (value != std::floor(value) || value < static_cast<double>(low) ||
        value > static_cast<double>(high)) {
        throw std::invalid_argument("out of range: " + text);
    }
    return static_cast<int64_t>(value);
}

constexpr int64_t kOneDayMs = 86'400'000;

uint32_t unsignedNumber(const std::string& text) {
    size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used, 0);
    } catch (const std::exception&) {
    }
    if (used == 0 || used != text.size() || value > UINT32_MAX || text.starts_with("-")) {
        throw std::invalid_argument("not a number: " + text);
    }
    return static_cast<uint32_t>(value);
}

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

std::string plug(const Console::Arguments& args) {
    if (args.size() < 2) {
        throw std::invalid_argument("usage: plug NAME [options]");
    }
    DisplaySetup spec;
    spec.name = args[1];
    for (char& c : spec.name) {
        if (c == '_')
            c = ' ';
    }
    spec.vendor = unsignedNumber(option(args, "vendor", "0x1E6D"));
    spec.serial = unsignedNumber(option(args, "serial", "0"));
    spec.builtin = flag(args, "builtin");
    spec.gammaReadable = !flag(args, "unreadable");
    spec.size = {number(option(args, "width", "1920")), number(option(args, "height", "1080"))};
    spec.mirrorSet =
        static_cast<int32_t>(integer(option(args, "mirrorset", "0"), INT32_MIN, INT32_MAX));
    spec.mirrorsDisplay = unsignedNumber(option(args, "mirrors", "0"));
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

std::string press(const Console::Arguments& args) {
    if (args.size() < 2) {
        throw std::invalid_argument("usage: press KEY [shift] [control] [hold=MS]");
    }
    std::string name = args[1];
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto key = keyboard::layoutKeyNamed(name);
    if (!key) {
        throw std::invalid_argument("unknown key: " + args[1]);
    }
    std::vector<keyboard::ModifierKey> modifiers;
    if (flag(args, "shift"))
        modifiers.push_back(keyboard::ModifierKey::leftShift);
    if (flag(args, "control"))
        modifiers.push_back(keyboard::ModifierKey::leftControl);
    const auto hold = std::chrono::milliseconds(integer(option(args, "hold", "0"), 0, kOneDayMs));
    // The key goes up later on the run loop, so a held key repeats in real time.
    auto& keys = keyboard::SimulatedKeyboard::shared();
    for (auto modifier : modifiers)
        keys.modifierDown(modifier);
    keys.keyDown(*key);
    runtime::MainExecutor::shared().scheduleAfter(hold, [&keys, key, modifiers] {
        keys.keyUp(*key);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            keys.modifierUp(*it);
    });
    return "";
}

std::string setPreference(const Console::Arguments& args, UserDefaults::Domain domain) {
    if (args.size() != 3) {
        throw std::invalid_argument("usage: " + args[0] + " KEY VALUE");
    }
    return UserDefaults::standard().setFromAnotherProcess(domain, args[1], plistValue(args[2]))
               ? ""
               : "cannot store " + args[1] + " (see the log)";
}

} // namespace

Console::Console(std::istream& in, std::ostream& out) : in_(in), out_(out) {
    addDesktopCommands();
}

Console::~Console() {
    if (reader_.joinable()) {
        reader_.join();
    }
}

void Console::addCommand(std::string name, std::string usage, Handler handler) {
    commands_[std::move(name)] = Command{std::move(usage), std::move(handler)};
}

void Console::addDesktopCommands() {
    auto& desktop = SimulatedDesktop::shared();
    addCommand("help", "help: lists the commands", [this](const Arguments&) {
        std::string text;
        for (const auto& [name, command] : commands_)
            text += command.usage + "\n";
        return text;
    });
    addCommand("plug",
               "plug NAME [vendor=N] [serial=N] [width=W] [height=H] [builtin] [unreadable] "
               "[mirrorset=N] [mirrors=ID]: attaches a display (_ stands for a space in NAME)",
               plug);
    addCommand("unplug", "unplug ID: detaches a display", [&desktop](const Arguments& args) {
        if (args.size() != 2)
            throw std::invalid_argument("usage: unplug ID");
        return desktop.unplugDisplay(unsignedNumber(args[1])) ? "" : "no such display\n";
    });
    addCommand("displays", "displays: lists the displays",
               [](const Arguments&) { return displays(); });
    addCommand("pointer", "pointer X Y: moves the pointer (bottom-left coordinates)",
               [&desktop](const Arguments& args) {
                   if (args.size() != 3)
                       throw std::invalid_argument("usage: pointer X Y");
                   desktop.movePointer({number(args[1]), number(args[2])});
                   return std::string();
               });
    addCommand("press", "press KEY [shift] [control] [hold=MS]: presses a key (f1, f2, ...)",
               press);
    addCommand("launch", "launch BUNDLE-ID: starts another application",
               [&desktop](const Arguments& args) {
                   if (args.size() != 2)
                       throw std::invalid_argument("usage: launch BUNDLE-ID");
                   return "pid " +
                          std::to_string(desktop.startApplication(args[1], args[1], false));
               });
    addCommand(
        "terminate", "terminate PID: quits another application", [&desktop](const Arguments& args) {
            if (args.size() != 2)
                throw std::invalid_argument("usage: terminate PID");
            return desktop.quitApplication(static_cast<int32_t>(integer(args[1], 0, INT32_MAX)))
                       ? ""
                       : "no such application\n";
        });
    addCommand("default", "default KEY VALUE: another process writes the application's setting",
               [](const Arguments& args) {
                   return setPreference(args, UserDefaults::Domain::Application);
               });
    addCommand(
        "global", "global KEY VALUE: another process writes a global preference",
        [](const Arguments& args) { return setPreference(args, UserDefaults::Domain::Global); });
    addCommand("picture", "picture FILE.png [scale=S]: writes what the displays show",
               [](const Arguments& args) {
                   if (args.size() < 2)
                       throw std::invalid_argument("usage: picture FILE.png");
                   const double scale = number(option(args, "scale", "1"));
                   if (scale <= 0 || scale > 4)
                       throw std::invalid_argument("scale out of range");
                   return render::DesktopPicture::writePNG(args[1], scale)
                              ? "wrote " + args[1]
                              : "cannot write " + args[1];
               });
    addCommand("wait", "wait MS: lets real time pass before the next line",
               [](const Arguments&) { return std::string(); });
    addCommand("quit", "quit: ends the program", [](const Arguments&) { return std::string(); });
    addCommand("sleep", "sleep SECONDS: the machine sleeps and wakes",
               [&desktop](const Arguments& args) {
                   if (args.size() != 2)
                       throw std::invalid_argument("usage: sleep SECONDS");
                   desktop.sleep(std::chrono::seconds(integer(args[1], 0, kOneDayMs / 1000)));
                   return std::string();
               });
}

std::string Console::run(const std::string& line) {
    const auto args = split(line);
    if (args.empty() || args[0].starts_with("#")) {
        return "";
    }
    auto found = commands_.find(args[0]);
    if (found == commands_.end()) {
        return "unknown command: " + args[0] + " (try help)\n";
    }
    try {
        std::string text = found->second.handler(args);
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        return text;
    } catch (const std::exception& error) {
        return std::string(error.what()) + "\n";
    }
}

void Console::start() {
    reader_ = std::thread([this] { readLoop(); });
}

// `wait MS` lets real time pass before the next line; every other line runs on the main
// thread, and the next line is read only after it has run.
void Console::readLoop() {
    auto& executor = runtime::MainExecutor::shared();
    for (std::string line; std::getline(in_, line);) {
        const auto args = split(line);
        if (!args.empty() && args[0] == "quit") {
            break;
        }
        if (!args.empty() && args[0] == "wait" && args.size() == 2) {
            try {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(integer(args[1], 0, kOneDayMs)));
            } catch (const std::exception& error) {
                out_ << error.what() << std::endl;
            }
            continue;
        }
        std::promise<std::string> printed;
        auto result = printed.get_future();
        executor.post([this, &line, &printed] { printed.set_value(run(line)); });
        out_ << result.get() << std::flush;
    }
    executor.post([&executor] { executor.stop(); });
}

} // namespace platform::sim
