#include "foundation/Processes.hpp"

#include "foundation/CStringVector.hpp"
#include "foundation/ProcessDescriptor.hpp"
#include "foundation/ProcessSpawn.hpp"
#include "foundation/TextHelpers.hpp"
#include "platform/files/UserFolders.hpp"
#include "platform/runtime/StepHook.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

// waitid on a process, through its descriptor where there is one, else by its id; -1 with
// errno set on failure.
int waitOn(pid_t pid, int descriptor, int options, siginfo_t& info) {
    const auto type = descriptor >= 0 ? P_PIDFD : P_PID;
    const auto id = static_cast<id_t>(descriptor >= 0 ? descriptor : pid);
    int result;
    do {
        result = waitid(type, id, &info, options);
    } while (result < 0 && errno == EINTR);
    return result;
}

void closeIfOpen(int fd) {
    if (fd >= 0) {
        close(fd);
    }
}

// Checks at growing intervals until the check holds (true) or the deadline passes (false).
template <class Check>
bool checkUntil(Clock::time_point deadline, Check check) {
    Clock::duration interval = std::chrono::milliseconds(1);
    for (;;) {
        if (check()) {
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

LaunchedProcess::LaunchedProcess(pid_t pid, int descriptor, Environment environment,
                                 std::string captureFolder)
    : pid_(pid), descriptor_(descriptor), environment_(std::move(environment)),
      captureFolder_(std::move(captureFolder)) {}

LaunchedProcess::~LaunchedProcess() {
    // A program still running keeps writing to its open capture files; removed, they take no
    // name and their space is freed when it ends.
    removeFolder(captureFolder_);
    if (reaped_) {
        closeIfOpen(descriptor_);
        return;
    }
    // Unobserved, it runs on; it is reaped when it ends, so it leaves no zombie.
    std::thread([pid = pid_, descriptor = descriptor_] {
        siginfo_t ignored{};
        waitOn(pid, descriptor, WEXITED, ignored);
        closeIfOpen(descriptor);
    }).detach();
}

bool LaunchedProcess::reap(bool block) {
    if (reaped_) {
        return true;
    }
    siginfo_t info{};
    const int result = waitOn(pid_, descriptor_, WEXITED | (block ? 0 : WNOHANG), info);
    if (result == 0 && info.si_pid == 0) {
        return false; // still running
    }
    if (result < 0 && errno != ECHILD) {
        return false;
    }
    reaped_ = true;
    if (result == 0) {
        if (info.si_code == CLD_EXITED) {
            exitStatus_ = info.si_status;
        }
    } else if (descriptor_ >= 0) { // reaped already, by the kernel or another waiter
        const auto status = waitStatusOfReaped(descriptor_);
        if (status && WIFEXITED(*status)) {
            exitStatus_ = WEXITSTATUS(*status);
        }
    }
    return true;
}

std::optional<siginfo_t> LaunchedProcess::peek() const {
    siginfo_t info{};
    return waitOn(pid_, descriptor_, WEXITED | WNOHANG | WNOWAIT, info) == 0 ? std::optional(info)
                                                                             : std::nullopt;
}

bool LaunchedProcess::hasExited() const {
    const auto state = peek();
    return !state || state->si_pid != 0;
}

bool LaunchedProcess::isUnreapedChild() const {
    return !reaped_ && peek();
}

bool LaunchedProcess::waitUntilExit(std::optional<double> timeoutSeconds) {
    if (reaped_) {
        return true;
    }
    const auto deadline = deadlineAfter(timeoutSeconds);
    return (!deadline || exitsBy(*deadline)) && reap(true);
}

bool LaunchedProcess::exitsBy(Deadline deadline) const {
    return descriptor_ >= 0 ? waitOnDescriptor(deadline)
                            : checkUntil(deadline, [this] { return hasExited(); });
}

bool LaunchedProcess::waitOnDescriptor(Deadline deadline) const {
    for (;;) {
        pollfd exited{descriptor_, POLLIN, 0};
        const int ready = poll(&exited, 1, millisecondsUntil(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return checkUntil(deadline, [this] { return hasExited(); });
        }
        if (ready == 0 && Clock::now() >= deadline) {
            return hasExited(); // an exit right at the deadline still counts
        }
    }
}

void LaunchedProcess::letGroupEndBy(Deadline deadline) {
    if (descriptor_ < 0 || signalThrough(descriptor_, 0, SignalScope::group) == EINVAL) {
        // Only the unreaped program keeps its id, and so its group's, from being given to
        // another; as a member of the group it hides whether others are left.
        std::this_thread::sleep_until(deadline);
        return;
    }
    reap(true); // the descriptor reaches the group without it
    checkUntil(deadline, [this] { return signalThrough(descriptor_, 0, SignalScope::group) != 0; });
}

void LaunchedProcess::signal(int number) const {
    if (descriptor_ >= 0) {
        signalThrough(descriptor_, number, SignalScope::process); // also if it left its group
        if (signalThrough(descriptor_, number, SignalScope::group) != EINVAL) {
            return;
        }
    }
    if (isUnreapedChild()) {
        kill(pid_, number);
        killpg(pid_, number);
    }
}

void LaunchedProcess::terminate(double graceSeconds) {
    if (reaped_) {
        return;
    }
    signal(SIGTERM);
    const auto deadline = *deadlineAfter(std::min(graceSeconds, longestLimit)); // finite: has one
    if (exitsBy(deadline)) {
        letGroupEndBy(deadline);
    }
    signal(SIGKILL); // what ignored the request, or outlived the grace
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
    const StandardStreams streams{
        open("/dev/null", O_RDONLY | O_CLOEXEC),
        open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600),
        open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600),
    };
    auto environment = env.value_or(currentEnvironment());
    environment[stdoutCaptureVariable] = outPath;
    environment[stderrCaptureVariable] = errPath;

    SpawnedProcess spawned;
    int result = -1;
    if (streams.input >= 0 && streams.output >= 0 && streams.error >= 0) {
        std::vector<std::string> argv{path};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> envp;
        for (const auto& [name, value] : environment) {
            envp.push_back(name + "=" + value);
        }
        result = spawnProcess(path.c_str(), cStringVector(argv).data(), cStringVector(envp).data(),
                              streams, spawned);
    }
    for (int fd : {streams.input, streams.output, streams.error}) {
        closeIfOpen(fd); // the parent's handles: only the child uses them
    }
    if (result != 0) {
        removeFolder(folder);
        return nullptr;
    }
    return std::make_unique<LaunchedProcess>(spawned.pid, spawned.descriptor,
                                             std::move(environment), folder);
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
    platform::runtime::StepHook<RunStep>::reach(RunStep::limitBegins);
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
