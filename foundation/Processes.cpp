#include "foundation/Processes.hpp"

#include "foundation/CStringVector.hpp"
#include "foundation/TextHelpers.hpp"
#include "platform/files/UserFolders.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kelvara {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double terminationGrace = 0.5;
// Beyond this a limit is as good as none, and the deadline stays within the clock's range.
constexpr double longestLimit = 1e9;
constexpr auto longestPollingInterval = std::chrono::milliseconds(50);

// Whether a limit leaves any time to wait: none, positive or infinite, not zero, negative or
// not a number.
bool leavesTime(std::optional<double> seconds) {
    return !seconds || *seconds > 0;
}

// The deadline of a limit; none for no limit or an infinite one, now for one that has run
// out already.
std::optional<Clock::time_point> deadlineAfter(std::optional<double> seconds) {
    if (!seconds || (std::isinf(*seconds) && *seconds > 0)) {
        return std::nullopt;
    }
    const double limit = leavesTime(seconds) ? std::min(*seconds, longestLimit) : 0.0;
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit));
}

// The time to the deadline in whole milliseconds, rounded up so a wait never ends early.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    const auto whole = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<std::int64_t>(whole, INT_MAX));
}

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

// A buffer of `size` bytes for a capture. A large one is asked to sit on huge pages: filling a
// fresh buffer costs a page fault per page, which for small pages (on a virtual machine most
// of all) can cost many times the copy itself.
Data captureBuffer(size_t size) {
    constexpr size_t hugePage = 2u << 20;
    Data data;
    data.reserve(size);
    if (size >= 2 * hugePage) {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(data.data());
        const auto begin = (start + page - 1) / page * page, end = (start + size) / page * page;
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    data.resize(size);
    return data;
}

// Reads a whole file into one buffer sized from the file, in large blocks. A program still
// writing may have made it longer since it was measured: reading goes on to the end.
std::optional<Data> readWhole(int fd) {
    struct stat info {};
    const auto size =
        fstat(fd, &info) == 0 ? static_cast<size_t>(std::max<off_t>(info.st_size, 0)) : size_t{0};
    auto data = captureBuffer(size);
    size_t filled = 0;
    std::array<std::uint8_t, 64 * 1024> beyond;
    for (;;) {
        const bool full = filled == data.size();
        const auto n = full ? read(fd, beyond.data(), beyond.size())
                            : read(fd, data.data() + filled, data.size() - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            data.resize(filled);
            return data;
        }
        if (full) {
            data.insert(data.end(), beyond.begin(), beyond.begin() + n);
        }
        filled += static_cast<size_t>(n);
    }
}

std::optional<Data> captured(const LaunchedProcess& process, const char* variable) {
    const auto found = process.environment().find(variable);
    if (found == process.environment().end()) {
        return std::nullopt;
    }
    const int fd = open(found->second.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    auto data = readWhole(fd);
    close(fd);
    return data;
}

void removeFolder(const std::string& folder) {
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

} // namespace

std::optional<std::string> ProcessStatus::text(const std::optional<Data>& data) {
    if (!data) {
        return std::nullopt;
    }
    const auto text = utf8String(*data);
    return text ? std::optional(trimmed(*text)) : std::nullopt;
}

LaunchedProcess::LaunchedProcess(pid_t pid, Environment environment, std::string captureFolder,
                                 ExitWatch watch)
    : pid_(pid),
      pidfd_(watch == ExitWatch::descriptor ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0))
                                            : -1),
      environment_(std::move(environment)), captureFolder_(std::move(captureFolder)) {}

LaunchedProcess::~LaunchedProcess() {
    // A program still running keeps writing to its open capture files; removed, they take no
    // name and their space is freed when it ends.
    removeFolder(captureFolder_);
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

bool LaunchedProcess::hasExited() const {
    siginfo_t info{};
    int result;
    do {
        result = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    return result == 0 && info.si_pid == pid_;
}

bool LaunchedProcess::waitUntilExit(std::optional<double> timeoutSeconds) {
    if (reaped_) {
        return true;
    }
    const auto deadline = deadlineAfter(timeoutSeconds);
    return (!deadline || exitsBy(*deadline)) && reap(true);
}

bool LaunchedProcess::exitsBy(Deadline deadline) const {
    return pidfd_ >= 0 ? waitOnDescriptor(deadline) : waitByPolling(deadline);
}

bool LaunchedProcess::waitOnDescriptor(Deadline deadline) const {
    for (;;) {
        pollfd exited{pidfd_, POLLIN, 0};
        const int ready = poll(&exited, 1, millisecondsUntil(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return waitByPolling(deadline);
        }
        if (ready == 0 && Clock::now() >= deadline) {
            return hasExited(); // an exit right at the deadline still counts
        }
    }
}

bool LaunchedProcess::waitByPolling(Deadline deadline) const {
    Clock::duration interval = std::chrono::milliseconds(1);
    for (;;) {
        if (hasExited()) {
            return true;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::min(interval, deadline - now));
        interval = std::min<Clock::duration>(interval * 2, longestPollingInterval);
    }
}

void LaunchedProcess::signal(int number) const {
    kill(pid_, number);
    killpg(pid_, number); // no group has its id when it was started other than by launchProcess
}

void LaunchedProcess::terminate(double graceSeconds) {
    if (reaped_) {
        return;
    }
    // The program stays unreaped until its group had the last signal: its id names the group,
    // and no other process can take the id while it is held.
    signal(SIGTERM);
    exitsBy(*deadlineAfter(std::min(graceSeconds, longestLimit))); // a finite limit has one
    signal(SIGKILL); // what ignored the request, or outlived the program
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
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0); // a group of its own, named by its id
        result = posix_spawn(&pid, path.c_str(), &actions, &attributes, cStringVector(argv).data(),
                             cStringVector(envp).data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    for (int fd : {out, err}) {
        if (fd >= 0) {
            close(fd); // the parent's write handles: only the child writes
        }
    }
    if (result != 0) {
        removeFolder(folder);
        return nullptr;
    }
    return std::make_unique<LaunchedProcess>(pid, std::move(environment), folder);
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
    const bool exited = leavesTime(timeoutSeconds) && process->waitUntilExit(timeoutSeconds);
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
