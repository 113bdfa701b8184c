#pragma once

#include "foundation/ProcessStatus.hpp"

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kelvara {

using Environment = std::map<std::string, std::string>;

// The environment variables that carry the paths of a launched program's capture files.
inline constexpr const char* stdoutCaptureVariable = "KELVARA_CAPTURE_stdout";
inline constexpr const char* stderrCaptureVariable = "KELVARA_CAPTURE_stderr";

// A program started with its standard output and standard error sent to two files in a new
// folder private to the user (its capture folder), its standard input at its end (/dev/null:
// it neither waits for nor steals a terminal's input, and no terminal stops it for reading),
// in a process group of its own, so that what it starts can be ended with it (and signals meant
// for this program's group, such as a terminal's interrupt, do not reach it). Destroying it
// removes the capture folder, whether the program has ended or not, but does not stop the
// program.
//
// The program is watched through a descriptor of its process (a pidfd) made with it, and its
// exit is learnt as its parent learns it. Where this process ignores SIGCHLD, the kernel reaps
// the program the moment it ends (and a waiter for any child, elsewhere in this process, may
// reap it first); its exit is then the one the kernel keeps with the descriptor (Linux 6.15 and
// later; unknown, so a failure, before). Signals reach the program through the descriptor, and
// its group through it too (Linux 6.9 and later): never a process that took a freed id. Before
// that, the group is signalled by its id, and only while the program is this process's
// unreaped child, which holds the id; only a program that the kernel reaps at once may end and
// free it between that check and the signal.
class LaunchedProcess {
public:
    // Takes the program's id and its descriptor (-1: none, its exit is then watched by checking
    // at growing intervals, and it is signalled only while it is known to be unreaped).
    // `captureFolder` (none when empty) is removed with the object.
    LaunchedProcess(pid_t pid, int descriptor, Environment environment,
                    std::string captureFolder = {});
    ~LaunchedProcess();
    LaunchedProcess(const LaunchedProcess&) = delete;
    LaunchedProcess& operator=(const LaunchedProcess&) = delete;

    pid_t processIdentifier() const { return pid_; }
    const Environment& environment() const { return environment_; }

    // Waits for the exit; with a time limit, false when it ran out (the program runs on). A
    // limit of zero or less, or one that is not a number, has run out already: the exit is
    // only checked. An infinite limit waits as long as it takes.
    bool waitUntilExit(std::optional<double> timeoutSeconds = std::nullopt);
    // Asks the program and what it started in its group to end (SIGTERM), gives them the grace
    // period to do so, whether the program itself ends at once or had already ended, then kills
    // what is left of the group (SIGKILL) and reaps the program. A group whose members can be
    // told apart from the ended program (through the descriptor) ends the wait once it is
    // empty. A program already reaped is left alone.
    void terminate(double graceSeconds);
    // The exit status once it exited; absent while it runs, when a signal ended it, or when
    // its exit is unknown.
    std::optional<int> exitStatus() const { return exitStatus_; }

private:
    using Deadline = std::chrono::steady_clock::time_point;
    bool reap(bool block);
    // The program's state as its parent sees it, leaving it unreaped (`si_pid` is 0 while it
    // runs); none once it is no longer this process's child.
    std::optional<siginfo_t> peek() const;
    // Whether the program has ended (or is no longer this process's child).
    bool hasExited() const;
    // Whether it is still this process's child, unreaped.
    bool isUnreapedChild() const;
    bool exitsBy(Deadline deadline) const;
    bool waitOnDescriptor(Deadline deadline) const;
    // Waits, once the program has ended, for the rest of its group to end.
    void letGroupEndBy(Deadline deadline);
    // Sends the signal to the program and to its group.
    void signal(int number) const;

    pid_t pid_;
    int descriptor_;
    Environment environment_;
    std::string captureFolder_;
    bool reaped_ = false;
    std::optional<int> exitStatus_;
};

// Starts the program with the arguments (never through a shell) and the environment (this
// process's own when none is given), plus the two capture variables. Nothing when it cannot be
// started.
std::unique_ptr<LaunchedProcess>
launchProcess(const std::string& path, const std::vector<std::string>& args,
              const std::optional<Environment>& env = std::nullopt);

// The moments of a run at which a test may act (platform::runtime::StepHook<RunStep>).
enum class RunStep {
    limitBegins, // the program was started; its time limit counts from the end of this step
};

// Runs the program. Without waiting, success at once. With a time limit that runs out, the
// program and what it started in its group are terminated, the program is reaped, and the run
// fails with the output captured so far; a limit of zero or less, or one that is not a number,
// runs out before the wait begins, and an infinite one never does. The capture folder is gone
// when this returns, whatever the outcome.
ProcessStatus runProcess(const std::string& path, const std::vector<std::string>& args,
                         std::optional<double> timeoutSeconds = std::nullopt,
                         const std::optional<Environment>& env = std::nullopt, bool wait = true);
// Runs `shellPath -c command`.
ProcessStatus shell(const std::string& shellPath, const std::string& command,
                    std::optional<double> timeoutSeconds = std::nullopt,
                    const std::optional<Environment>& env = std::nullopt, bool wait = true);

// The captured data of one stream, found through the process's capture variable; nothing when
// the file cannot be opened or read to its end.
std::optional<Data> stdoutData(const LaunchedProcess& process);
std::optional<Data> stderrData(const LaunchedProcess& process);

} // namespace kelvara
