#pragma once

#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/Console.hpp"

#include <sstream>
#include <string>

// A console fed a whole script through its input stream, as a piped-in file would be, and run
// the program's way: the test's main thread runs the main executor's run loop on the virtual
// clock, which lets time pass only while a line's work is unfinished. However late the
// console's reading thread comes to the next line, no time passes meanwhile. Runs once.
class ScriptedConsole {
public:
    platform::sim::Console console{in_, out_};

    std::string run(const std::string& script) {
        in_.str(script);
        console.start(); // the run loop stops at the end of the script
        platform::runtime::MainExecutor::shared().run();
        return out_.str();
    }

private:
    std::istringstream in_;
    std::ostringstream out_;
};
