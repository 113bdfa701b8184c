#include "platform/runtime/Termination.hpp"

#include "platform/runtime/MainExecutor.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <future>
#include <initializer_list>
#include <mutex>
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
    bool ran = false;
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
// would were the signal not blocked: the last to install a handler owns the signal. False when
// the signal is still this one's to take.
bool handOver(siginfo_t& info) {
    struct sigaction now {};
    if (sigaction(info.si_signo, nullptr, &now) != 0) {
        return false;
    }
    if (now.sa_flags & SA_SIGINFO) {
        now.sa_sigaction(info.si_signo, &info, nullptr);
        return true;
    }
    if (now.sa_handler == passOn || now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) {
        return false;
    }
    now.sa_handler(info.si_signo);
    return true;
}

// The taking thread: the first signal goes to the main run loop; a second termination signal
// ends the process at once. Every failed write to a closed pipe raises SIGPIPE again: only the
// first counts.
void take(std::promise<pid_t> started) {
    const sigset_t signals = setOf(kSignals);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    started.set_value(::gettid());
    bool ending = false;
    while (true) {
        siginfo_t info{};
        const int signal = sigwaitinfo(&signals, &info);
        if (signal < 0 || handOver(info)) {
            continue; // interrupted, or another handler's
        }
        if (!std::exchange(ending, true)) {
            MainExecutor::shared().post([signal] { endBySignal(signal); });
        } else if (signal != SIGPIPE) {
            endNowBy(signal);
        }
    }
}

void runHooksAtExit() {
    Termination::runEndHooks();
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
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(runHooksAtExit); });
    std::lock_guard lock(hooks().mutex);
    hooks().list.push_back(std::move(hook));
}

void Termination::runEndHooks() {
    std::vector<std::function<void()>> list;
    {
        std::lock_guard lock(hooks().mutex);
        if (std::exchange(hooks().ran, true)) {
            return;
        }
        list = hooks().list;
    }
    for (const auto& hook : list) {
        hook();
    }
}

sigset_t Termination::withoutTakenSignals(sigset_t mask) {
    for (int signal : kSignals) {
        sigdelset(&mask, signal);
    }
    return mask;
}

} // namespace platform::runtime
