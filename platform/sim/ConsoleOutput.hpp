#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace platform::sim {

// The moments of the console's output where a test makes something happen, for a StepHook.
enum class ConsoleStep {
    // On the reading thread, once a command has run on the main thread, before its answer is
    // written.
    WriteTheAnswer,
};

// What the console writes, from its reading thread, until the process's end begins. The end
// can come on the main thread right after a command (a signal taken while it ran), before the
// reading thread has written its answer: the end then writes that answer first, before
// anything else it says, and nothing is written after it, so no prompt follows the program's
// closing line. The end never waits on the output past its grace
// (`Termination::graceForTheOutput`): the reading thread writes holding no lock, so a reader
// that stopped reading holds back that thread alone; the end writes the answer as far as the
// output takes it by then, or not at all while a write of the reading thread is still stuck.
// A standard stream (`std::cout`, `std::cerr`) is written at the end through its descriptor,
// without waiting; any other stream, a string stream, is taken never to wait.
class ConsoleOutput {
public:
    explicit ConsoleOutput(std::ostream& out);
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // On the main thread, as a command finishes: its answer, for the reading thread to write.
    void handOver(std::string answer);
    // On the reading thread: writes the answer handed over. False once the end has begun.
    bool writeAnswer();
    // On the reading thread: writes the text now. False once the end has begun.
    bool write(std::string_view text);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace platform::sim
