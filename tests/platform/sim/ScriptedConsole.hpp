#pragma once

#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/Console.hpp"

#include <chrono>
#include <sstream>
#include <string>

// A console fed a whole script through its input stream, as a piped-in file would be. The
// test's main thread runs the main executor on the virtual clock meanwhile, moving time on
// in small steps so that waits and held keys take their time.
class ScriptedConsole {
public:
    platform::sim::Console console{in_, out_};

    std::string run(const std::string& script) {
        using namespace std::chrono_literals;
        auto& executor = platform::runtime::MainExecutor::shared();
        platform::runtime::ExecutorDriver& driver = platform::runtime::ExecutorDriver::shared();
        in_.str(script);
        console.start([&executor] { executor.post([] {}); });
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        while (!console.isFinished() && std::chrono::steady_clock::now() < giveUp) {
            driver.runUntil([this] { return console.isFinished(); }, 2ms);
            driver.advance(5ms);
        }
        return out_.str();
    }

private:
    std::istringstream in_;
    std::ostringstream out_;
};
