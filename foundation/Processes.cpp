#include "foundation/Processes.hpp"

#include "foundation/CStringVector.hpp"
#include "foundation/TextHelpers.hpp"
#include "platform/files/UserFolders.hpp"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kelvara {
namespace {

constexpr double terminationGrace = 0.5;

Environment currentEnvironment() {
    Environment environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            environment[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    return environment;
}

std::optional<Data> captured(const LaunchedProcess& process, const char* variable) {
    const auto found = process.environment().find(variable);
    if (found == process.environment().end()) {
        return std::nullopt;
    }
    std::ifstream file(found->second, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return Data(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

std::optional<std::string> ProcessStatus::text(const std::optional<Data>& data) {
    if (!data) {
        return std::nullopt;
    }
    const auto text = utf8String(*data);
    return text ? std::optional(trimmed(*text)) : std::nullopt;
}

LaunchedProcess::LaunchedProcess(pid_t pid, Environment environment)
    : pid_(pid), pidfd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))),
      environment_(std::move(environment)) {}

LaunchedProcess::~LaunchedProcess() {
    if (pidfd_ >= 0) {
        close(pidfd_);
    }
    if (!reaped_) {
        // Unobserved, it runs on; it is reaped when it ends, so it leaves no zombie.
        std::thread([pid = pid_] { waitpid(pid, nullptr, 0); }).detach();
    }
}

bool LaunchedProcess::reap(bool block) {
    if (reaped_) {
        return true;
    }
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result != pid_) {
        return false;
    }
    reaped_ = true;
    if (WIFEXITED(status)) {
        exitStatus_ = WEXITSTATUS(status);
    }
    return true;
}

bool LaunchedProcess::waitUntilExit(std::optional<double> timeoutSeconds) {
    if (!timeoutSeconds || pidfd_ < 0) {
        return reap(true);
    }
    pollfd exited{pidfd_, POLLIN, 0};
    const int ready = poll(&exited, 1, static_cast<int>(*timeoutSeconds * 1000));
    return ready > 0 && reap(true);
}

void LaunchedProcess::terminate(double graceSeconds) {
    if (reaped_) {
        return;
    }
    kill(pid_, SIGTERM);
    if (!waitUntilExit(graceSeconds)) {
        kill(pid_, SIGKILL);
    }
    reap(true);
}

std::unique_ptr<LaunchedProcess> launchProcess(const std::string& path,
                                               const std::vector<std::string>& args,
                                               const std::optional<Environment>& env) {
    std::string folder = platform::files::temporaryFolder() + "/kelvara-process-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) { // mode 0700: the capture is the user's alone
        return nullptr;
    }
    const auto outPath = folder + "/stdout", errPath = folder + "/stderr";
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    auto environment = env.value_or(currentEnvironment());
    environment[stdoutCaptureVariable] = outPath;
    environment[stderrCaptureVariable] = errPath;

    pid_t pid = -1;
    int result = -1;
    if (out >= 0 && err >= 0) {
        std::vector<std::string> argv{path};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> envp;
        for (const auto& [name, value] : environment) {
            envp.push_back(name + "=" + value);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
        result = posix_spawn(&pid, path.c_str(), &actions, nullptr, cStringVector(argv).data(),
                             cStringVector(envp).data());
        posix_spawn_file_actions_destroy(&actions);
    }
    for (int fd : {out, err}) {
        if (fd >= 0) {
            close(fd); // the parent's write handles: only the child writes
        }
    }
    if (result != 0) {
        return nullptr;
    }
    return std::make_unique<LaunchedProcess>(pid, std::move(environment));
}

ProcessStatus runProcess(const std::string& path, const std::vector<std::string>& args,
                         std::optional<double> timeoutSeconds,
                         const std::optional<Environment>& env, bool wait) {
    const auto process = launchProcess(path, args, env);
    if (!process) {
        return {std::nullopt, std::nullopt, false};
    }
    if (!wait) {
        return {std::nullopt, std::nullopt, true};
    }
    const bool exited = process->waitUntilExit(timeoutSeconds);
    if (!exited) {
        process->terminate(terminationGrace);
    }
    return {stdoutData(*process), stderrData(*process), exited && process->exitStatus() == 0};
}

ProcessStatus shell(const std::string& shellPath, const std::string& command,
                    std::optional<double> timeoutSeconds, const std::optional<Environment>& env,
                    bool wait) {
    return runProcess(shellPath, {"-c", command}, timeoutSeconds, env, wait);
}

std::optional<Data> stdoutData(const LaunchedProcess& process) {
    return captured(process, stdoutCaptureVariable);
}

std::optional<Data> stderrData(const LaunchedProcess& process) {
    return captured(process, stderrCaptureVariable);
}

} // namespace kelvara
