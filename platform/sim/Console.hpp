#pragma once

#include "platform/sim/ConsoleArguments.hpp"
#include "platform/sim/ConsoleOutput.hpp"
#include "platform/sim/ConsoleSyntax.hpp"
#include "platform/sim/UnfinishedWork.hpp"

#include <atomic>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <thread>

namespace platform::sim {

class ConsoleLineReader;

// Drives the simulated desktop from text: one command a line, read on a thread of its own
// and run on the main thread, one after the other; a line is read only when the one before
// it has finished, time it takes included (a held key, a wait, a sleep). The program reads
// its standard input this way, so a user (or a script piped in) can plug displays, move the
// pointer, press keys and start other applications. When the process's end comes right after
// a command (a signal taken while it ran), that command's answer is written before anything
// the end says, and nothing after it (ConsoleOutput).
//
// The desktop's own commands are there from the start; upper layers add theirs with
// addCommand, and `help` lists every command from its usage line.
class Console {
public:
    using Arguments = ConsoleArguments;
    // Runs on the main thread; returns the text to print (may be empty). A ConsoleError (or
    // any other exception) it throws is printed instead, and the console goes on.
    using Handler = std::function<std::string(const Arguments&)>;

    Console(std::istream& in, std::ostream& out);
    ~Console();

    // Adds a command (or replaces one of the same name). The usage line, as ConsoleSyntax
    // reads it, starts with the name and is what `help` shows and what each line is checked
    // against before the handler runs.
    void addCommand(std::string name, std::string usage, Handler handler);
    // Runs one line on the calling (main) thread and returns what it prints.
    std::string run(const std::string& line);

    // What the program is and how to go on: the first line of `help`, and at a terminal the
    // greeting.
    void setIntroduction(std::string text);
    // For a person at a terminal: the introduction first, then a prompt before each line.
    void setInteractive(bool interactive);
    // Reads lines on a thread of its own until "quit", the end of the input or the start of
    // the process's end, then calls `finished` (by default it stops the main executor's run
    // loop).
    void start(std::function<void()> finished = {});
    bool isFinished() const { return finished_.load(); }

private:
    struct Command {
        ConsoleSyntax syntax;
        Handler handler;
    };
    void addOwnCommands();
    std::string help() const;
    void readLoop(const std::function<void()>& finished);
    bool runNextLine(ConsoleLineReader& reader);

    std::istream& in_;
    ConsoleOutput output_;
    std::map<std::string, Command> commands_;
    UnfinishedWork unfinished_;
    bool interactive_ = false;
    std::string introduction_;
    bool quitRequested_ = false; // main thread only
    std::atomic<bool> finished_{false};
    std::thread reader_;
};

} // namespace platform::sim
