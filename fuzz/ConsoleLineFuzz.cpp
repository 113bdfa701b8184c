// Console lines from arbitrary bytes, through the line reader and the console's public entry,
// on the simulated desktop: a line may be refused, never crash the program. The one command
// that writes a file anywhere it is told to only reads its arguments here.
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/Console.hpp"
#include "platform/sim/ConsoleLineReader.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

using platform::sim::Console;

namespace {

std::string usageOf(Console& console, const std::string& name) {
    std::istringstream help(console.run("help"));
    for (std::string line; std::getline(help, line);) {
        if (line.rfind(name + " ", 0) == 0 || line == name) {
            return line;
        }
    }
    std::abort(); // the command is gone: the target needs a look
}

Console& console() {
    static std::istringstream noInput;
    static std::ostringstream noOutput;
    static auto* shared = [] {
        auto* made = new Console(noInput, noOutput);
        made->addCommand("picture", usageOf(*made, "picture"),
                         [](const Console::Arguments& args) { return args.text("FILE"); });
        return made;
    }();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Settings written by `default` stay in a folder of the run's own, gone when it ends;
    // removed last, after whatever saves the settings at the end has saved them.
    static char folder[] = "/tmp/noctavo-fuzz-XXXXXX";
    if (::mkdtemp(folder)) {
        ::setenv("NOCTAVO_CONFIG_DIR", folder, 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }
    platform::runtime::ExecutorDriver::shared().useVirtualClock();
    platform::sim::SimulatedDesktop::install();
    console();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    platform::sim::ConsoleLineReader reader(input);
    while (const auto line = reader.next()) {
        if (!line->tooLong) {
            console().run(line->text);
        }
        platform::runtime::ExecutorDriver::shared().runUntilIdle();
    }
    return 0;
}
