#pragma once

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <sys/types.h>

// What the program's standard input is.
enum class ProgramInput {
    pipe,     // as a script piped in
    terminal, // a new pseudo-terminal in its ordinary line mode, the program's controlling
              // terminal: what the test sends is typed on it
};

// The noctavo program running as a child process: its standard input is a pipe the test
// writes to (or a terminal the test types on), its standard output a pipe the test reads, its
// standard error a file (or that same pipe, as `2>&1` makes it).
class ProgramRun {
public:
    // An empty `errorFile` sends standard error to the output pipe with standard output.
    // `argument`, when given, is the program's one command-line argument. With a `folder`,
    // the program runs in it and keeps its settings there (fresh when the folder is); without
    // one, it keeps its settings in a fresh folder of its own, gone with the run. A
    // `settingsFolder` is given to the program as its settings folder instead, whatever it is.
    explicit ProgramRun(const std::string& errorFile, const char* argument = nullptr,
                        const std::string& folder = "", const std::string& settingsFolder = "",
                        ProgramInput input = ProgramInput::pipe);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // False once the program no longer reads its input.
    bool send(const std::string& lines);
    // Reads standard output until the text has appeared (or the output ends, or `within` has
    // passed: false then, for a program that hangs).
    bool waitForOutput(const std::string& text,
                       std::optional<std::chrono::milliseconds> within = std::nullopt);
    // Everything read from standard output so far.
    const std::string& output() const { return seen_; }
    // Ends the program's input, as the end of a script piped in does.
    void closeInput();
    // Closes the test's end of the program's output, as `noctavo | head -c 10` does.
    void closeOutput();
    // Makes the output pipe as small as the system lets it be, one page, so that one long
    // answer fills it.
    void shrinkOutput();
    // Whether the output pipe is full to its last byte: no write of the program goes on until
    // the test reads.
    bool outputFull() const;
    void signal(int number) const { ::kill(pid_, number); }
    // Waits for the end; the raw wait status.
    int wait();
    // Waits for the end at most `within`: the raw wait status, or nothing while the program
    // still runs.
    std::optional<int> waitWithin(std::chrono::milliseconds within);

private:
    std::string ownFolder_; // the settings folder made for this run
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string seen_;
    bool waited_ = false;
};

// Runs the whole script through a fresh program to its end, expecting it to exit with status
// 0; its standard output. ProgramRun's `folder` likewise.
std::string runScriptToEnd(const std::string& errorFile, const std::string& script,
                           const char* argument = nullptr, const std::string& folder = "");
