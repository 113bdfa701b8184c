#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace platform::sim {

// Drives the simulated desktop from text: one command a line, read on a thread of its own
// and run on the main thread, one after the other. The program reads its standard input
// this way, so a user (or a script piped in) can plug displays, move the pointer, press
// keys and start other applications. "help" lists the commands.
class Console {
public:
    using Arguments = std::vector<std::string>;
    // Runs on the main thread; returns the text to print (may be empty).
    using Handler = std::function<std::string(const Arguments&)>;

    Console(std::istream& in, std::ostream& out);
    ~Console();

    // Adds a command; the program adds its own beside the desktop's.
    void addCommand(std::string name, std::string usage, Handler handler);
    // Runs one line on the calling (main) thread and returns what it prints.
    std::string run(const std::string& line);
    // Reads lines until "quit" or the end of the input, then stops the main executor.
    void start();

private:
    struct Command {
        std::string usage;
        Handler handler;
    };
    void addDesktopCommands();
    void readLoop();

    std::istream& in_;
    std::ostream& out_;
    std::map<std::string, Command> commands_;
    std::thread reader_;
};

} // namespace platform::sim
