#include "platform/runtime/Termination.hpp"

#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/StepHook.hpp"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <future>
#include <initializer_list>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::runtime {

namespace {

// Blocked in every thread; the kernel raises SIGPIPE in the thread whose write failed, which
// must not hold it back.
constexpr std::initializer_list<int> kBlocked = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr std::initializer_list<int> kSignals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE};

std::atomic<pid_t> takingThread{0};

struct Hooks {
    std::mutex mutex;
    std::vector<std::function<void()>> list;
    bool ran = false;                            // the end has begun
    std::chrono::steady_clock::time_point began; // when
    std::condition_variable begun;               // told when it does
};

Hooks& hooks() {
    static auto* shared = new Hooks;
    return *shared;
}

sigset_t setOf(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : signals) {
        sigaddset(&set, signal);
    }
    return set;
}

// Async-signal-safe. On a thread that does not block the signal: the taking thread gets it.
// The process is named anew each time: in a child forked without exec, where the taking thread
// did not come along, the signal then reaches nothing rather than the parent.
void passOn(int signal) {
    const int savedErrno = errno;
    ::syscall(SYS_tgkill, ::getpid(), takingThread.load(), signal);
    errno = savedErrno;
}

// The signal takes its default course on this thread, now.
[[noreturn]] void endNowBy(int signal) {
    std::signal(signal, SIG_DFL);
    const sigset_t only = setOf({signal});
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal); // the signal was ignored after all
}

// On the main thread: the process ends as it would at a normal exit, then by the signal.
void endBySignal(int signal) {
    Termination::runEndHooks();
    endNowBy(signal);
}

// A handler installed over this one since (a crash restart's, say) answers the signal, as it
// would were the signal not blocked: the last to install a handler owns the signal; and a
// signal set to be ignored since is dropped, as the system drops it. False when the signal is
// still this one's to take.
bool handOver(siginfo_t& info) {
    struct sigaction now {};
    if (sigaction(info.si_signo, nullptr, &now) != 0) {
        return false;
    }
    if (now.sa_handler == SIG_IGN) {
        return true;
    }
    if (now.sa_handler == passOn || now.sa_handler == SIG_DFL) {
        return false;
    }
    if (now.sa_flags & SA_SIGINFO) {
        now.sa_sigaction(info.si_signo, &info, nullptr);
    } else {
        now.sa_handler(info.si_signo);
    }
    return true;
}

bool endHasBegun() {
    const std::lock_guard lock(hooks().mutex);
    return hooks().ran;
}

// Whether the main run loop begins the end within the grace period: the wait's own answer.
bool loopBeginsTheEndInTime() {
    auto deadline = std::chrono::steady_clock::now() + Termination::graceForTheLoop;
    if (StepHook<TerminationStep>::reach(TerminationStep::WaitForTheLoop) == ETIMEDOUT) {
        deadline = std::chrono::steady_clock::now();
    }
    std::unique_lock lock(hooks().mutex);
    return hooks().begun.wait_until(lock, deadline, [] { return hooks().ran; });
}

// The run loop is busy with something long: the end comes after it, and a later signal
// cuts it short.
void sayTheEndWaits() {
    const std::string line = std::string(program_invocation_short_name) +
                             ": busy; ending once the current command is done (another signal "
                             "ends it at once, without restoring the displays or saving)\n";
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

// A signal after the first: it waits for the end once that has begun, and ends the process at
// once otherwise (the loop did not get to the first in time, and said so before this signal
// came). Decided under the hooks' lock, so that the end either runs whole or never begins.
void takeLater(int signal) {
    std::unique_lock lock(hooks().mutex);
    if (!hooks().ran) {
        endNowBy(signal);
    }
    lock.unlock();
    StepHook<TerminationStep>::reach(TerminationStep::LeaveToTheEnd);
}

// Once the line saying the end waits is written, the signals pending came before anyone could
// have read it (a closed terminal sends two hang-ups at once): they belong to the first and
// wait with it. Another handler's signals still go to it.
void takeWithTheFirst(const sigset_t& signals) {
    const timespec now{};
    while (true) {
        siginfo_t info{};
        if (sigtimedwait(&signals, &info, &now) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // none pending
        }
        handOver(info);
    }
}

// The taking thread: the first signal goes to the main run loop, which it then gives the
// grace period to get to it; signals meanwhile wait with the first. Every failed write to a
// closed pipe raises SIGPIPE again: only the first counts. A signal that comes once the end
// has begun another way (at a normal exit) waits for it.
void take(std::promise<pid_t> started) {
    const sigset_t signals = setOf(kSignals);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    started.set_value(::gettid());
    bool handed = false;
    while (true) {
        StepHook<TerminationStep>::reach(TerminationStep::WaitForASignal);
        siginfo_t info{};
        const int signal = sigwaitinfo(&signals, &info);
        if (signal < 0 || handOver(info)) {
            continue; // interrupted, or another handler's
        }
        if (handed || endHasBegun()) {
            if (signal != SIGPIPE) {
                takeLater(signal);
            }
            continue;
        }
        handed = true;
        MainExecutor::shared().post([signal] { endBySignal(signal); });
        if (!loopBeginsTheEndInTime()) {
            sayTheEndWaits();
            StepHook<TerminationStep>::reach(TerminationStep::SaidTheEndWaits);
            takeWithTheFirst(signals);
        }
    }
}

// Has a normal exit run the end hooks too.
void runEndHooksAtExitToo() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit([] { Termination::runEndHooks(); }); });
}

} // namespace

void Termination::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        const sigset_t blocked = setOf(kBlocked);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        std::promise<pid_t> started;
        auto taking = started.get_future();
        std::thread(take, std::move(started)).detach();
        takingThread.store(taking.get());
        struct sigaction action {};
        action.sa_handler = passOn;
        action.sa_flags = SA_RESTART;
        sigfillset(&action.sa_mask);
        for (int signal : kSignals) {
            sigaction(signal, &action, nullptr);
        }
    });
}

void Termination::onEnd(std::function<void()> hook) {
    runEndHooksAtExitToo();
    std::lock_guard lock(hooks().mutex);
    hooks().list.push_back(std::move(hook));
}

void Termination::onEndFirst(std::function<void()> hook) {
    runEndHooksAtExitToo();
    std::lock_guard lock(hooks().mutex);
    hooks().list.insert(hooks().list.begin(), std::move(hook));
}

void Termination::runEndHooks() {
    std::vector<std::function<void()>> list;
    {
        std::lock_guard lock(hooks().mutex);
        if (std::exchange(hooks().ran, true)) {
            return;
        }
        hooks().began = std::chrono::steady_clock::now();
        list = hooks().list;
    }
    hooks().begun.notify_all();
    for (const auto& hook : list) {
        hook();
    }
}

std::optional<std::chrono::steady_clock::time_point> Termination::outputDeadline() {
    const std::lock_guard lock(hooks().mutex);
    if (!hooks().ran) {
        return std::nullopt;
    }
    return hooks().began + graceForTheOutput;
}

sigset_t Termination::withoutTakenSignals(sigset_t mask) {
    for (int signal : kSignals) {
        sigdelset(&mask, signal);
    }
    return mask;
}

Termination::OpenWhileWaiting::OpenWhileWaiting() {
    pthread_sigmask(SIG_BLOCK, nullptr, &before_);
    if (takingThread.load() != 0) {
        const sigset_t blocked = setOf(kBlocked);
        pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    }
}

Termination::OpenWhileWaiting::~OpenWhileWaiting() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

} // namespace platform::runtime
