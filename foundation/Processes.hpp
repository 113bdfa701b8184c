#pragma once

#include "foundation/ProcessStatus.hpp"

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
// folder private to the user. Destroying it does not stop the program.
class LaunchedProcess {
public:
    LaunchedProcess(pid_t pid, Environment environment);
    ~LaunchedProcess();
    LaunchedProcess(const LaunchedProcess&) = delete;
    LaunchedProcess& operator=(const LaunchedProcess&) = delete;

    pid_t processIdentifier() const { return pid_; }
    const Environment& environment() const { return environment_; }

    // Waits for the exit; with a time limit, false when it ran out (the program runs on).
    bool waitUntilExit(std::optional<double> timeoutSeconds = std::nullopt);
    // Asks the program to end (SIGTERM), then kills it (SIGKILL) if it has not after the grace
    // period, and reaps it.
    void terminate(double graceSeconds);
    // The exit status once it exited; absent while it runs or when a signal ended it.
    std::optional<int> exitStatus() const { return exitStatus_; }

private:
    bool reap(bool block);

    pid_t pid_;
    int pidfd_ = -1;
    Environment environment_;
    bool reaped_ = false;
    std::optional<int> exitStatus_;
};

// Starts the program with the arguments (never through a shell) and the environment (this
// process's own when none is given), plus the two capture variables. Nothing when it cannot be
// started.
std::unique_ptr<LaunchedProcess>
launchProcess(const std::string& path, const std::vector<std::string>& args,
              const std::optional<Environment>& env = std::nullopt);

// Runs the program. Without waiting, success at once. With a time limit that runs out, the
// program is terminated and reaped, and the run fails with the output captured so far.
ProcessStatus runProcess(const std::string& path, const std::vector<std::string>& args,
                         std::optional<double> timeoutSeconds = std::nullopt,
                         const std::optional<Environment>& env = std::nullopt, bool wait = true);
// Runs `shellPath -c command`.
ProcessStatus shell(const std::string& shellPath, const std::string& command,
                    std::optional<double> timeoutSeconds = std::nullopt,
                    const std::optional<Environment>& env = std::nullopt, bool wait = true);

// The captured data of one stream, found through the process's capture variable.
std::optional<Data> stdoutData(const LaunchedProcess& process);
std::optional<Data> stderrData(const LaunchedProcess& process);

} // namespace kelvara
