#include "platform/runtime/Termination.hpp"

#include "platform/runtime/MainExecutor.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::runtime {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE};

std::atomic<int> pendingSignal{0};
std::atomic<int> signalPipeInput{-1};

struct Hooks {
    std::mutex mutex;
    std::vector<std::function<void()>> list;
    bool ran = false;
};

Hooks& hooks() {
    static auto* shared = new Hooks;
    return *shared;
}

// Async-signal-safe only: atomics, write, signal, raise.
void handleSignal(int signal) {
    const int savedErrno = errno;
    if (pendingSignal.load() != 0) {
        // Every failed write to a closed pipe raises SIGPIPE again: only the first counts.
        if (signal != SIGPIPE) {
            std::signal(signal, SIG_DFL);
            std::raise(signal); // delivered when the handler returns
        }
        errno = savedErrno;
        return;
    }
    pendingSignal.store(signal);
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] auto written = ::write(signalPipeInput.load(), &number, 1);
    errno = savedErrno;
}

// On the main thread: the process ends as it would at a normal exit, then by the signal.
void endBySignal(int signal) {
    Termination::runEndHooks();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal); // the signal was ignored after all
}

void watch(int pipeOutput) {
    while (true) {
        unsigned char number = 0;
        const ssize_t got = ::read(pipeOutput, &number, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 1) {
            return;
        }
        MainExecutor::shared().post([signal = int(number)] { endBySignal(signal); });
    }
}

void runHooksAtExit() {
    Termination::runEndHooks();
}

} // namespace

void Termination::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK); // the handler never waits on a full pipe
        signalPipeInput.store(ends[1]);
        std::thread(watch, ends[0]).detach();
        struct sigaction action {};
        action.sa_handler = handleSignal;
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

} // namespace platform::runtime
