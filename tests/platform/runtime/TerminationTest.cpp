#include "platform/runtime/Termination.hpp"

#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/StepHook.hpp"
#include "platform/runtime/Thread.hpp"
#include "tests/platform/runtime/SignalStatus.hpp"
#include "tests/support/Gate.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace platform::runtime {
namespace {

using testing::holds;
using testing::signalSet;
using testsupport::Gate;

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

std::string contentOf(const std::filesystem::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// What a thread blocks; none once it is ending (an ended thread shows an empty set until it
// is gone).
std::optional<unsigned long long> blockedWhileLiving(const std::filesystem::path& task) {
    const auto status = contentOf(task / "status");
    const auto state = status.find("\nState:\t");
    if (state == std::string::npos ||
        std::string_view("ZX").find(status[state + 8]) != std::string_view::npos) {
        return std::nullopt;
    }
    return signalSet(status, "SigBlk");
}

// Whether the thread waits for signals (which it unblocks while it waits).
bool waitsForSignals(const std::filesystem::path& task) {
    return contentOf(task / "syscall").starts_with(std::to_string(SYS_rt_sigtimedwait) + " ");
}

// The test environment installed the termination before the process made a thread: every
// thread there is, and every one made now, blocks the termination signals, but the one that
// waits for them and takes them. SIGPIPE stays open to the thread whose write fails.
TEST(Termination, EveryThreadButTheTakingOneBlocksTheTerminationSignals) {
    sigset_t made{};
    std::thread([&] { pthread_sigmask(SIG_BLOCK, nullptr, &made); }).join();
    for (int signal : kTerminationSignals) {
        EXPECT_TRUE(sigismember(&made, signal)) << "a new thread, signal " << signal;
    }
    EXPECT_FALSE(sigismember(&made, SIGPIPE)) << "a new thread";
    int taking = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const auto blocked = blockedWhileLiving(task.path());
        const bool blocksAll = !blocked || std::ranges::all_of(kTerminationSignals, [&](int s) {
            return holds(*blocked, s);
        });
        if (!blocksAll && waitsForSignals(task.path())) {
            ++taking;
        } else {
            EXPECT_TRUE(blocksAll)
                << "thread " << task.path().filename() << " lets through " << std::hex << ~*blocked;
        }
    }
    EXPECT_EQ(taking, 1);
}

std::atomic<int> wokenWaiters{0};

// Three threads wait in a call no sanitizer sees: a raw poll of a pipe nobody writes to, which
// a signal handler run on that thread would interrupt.
void startUnseenWaiters() {
    int never[2];
    if (::pipe(never) != 0) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        std::thread([input = never[0]] {
            pollfd readable{input, POLLIN, 0};
            while (::syscall(SYS_ppoll, &readable, 1, nullptr, nullptr, 0) < 0) {
                ++wokenWaiters;
            }
        }).detach();
    }
}

// A write to a pipe whose reader is gone, on a thread of its own.
void writeToAClosedPipe() {
    std::thread([] {
        int ends[2];
        if (::pipe(ends) == 0 && ::close(ends[0]) == 0) {
            [[maybe_unused]] auto written = ::write(ends[1], "x", 1);
        }
    }).join();
}

// A termination signal reaches the thread that takes it while every other thread waits where
// no sanitizer sees it (the main run loop idles, and no waiter is woken); the end hooks run on
// the main thread, and the process then ends by the signal. A write to a closed pipe ends it
// the same way. Were the signal not taken, the run loop would give up and the process exit.
TEST(TerminationDeathTest, ASignalIsTakenWhileEveryOtherThreadWaitsUnseen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        int signal;
        std::function<void()> send;
    } cases[] = {
        {SIGTERM, [] { ::kill(::getpid(), SIGTERM); }},
        {SIGINT, [] { ::kill(::getpid(), SIGINT); }},
        {SIGHUP, [] { ::kill(::getpid(), SIGHUP); }},
        {SIGPIPE, writeToAClosedPipe},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                Termination::onEnd([] {
                    const bool main = isMainThread(), undisturbed = wokenWaiters == 0;
                    std::fputs(main && undisturbed ? "ended on the main thread, no waiter woken\n"
                                                   : "ended elsewhere, or a waiter was woken\n",
                               stderr);
                });
                startUnseenWaiters();
                c.send();
                ExecutorDriver::shared().runUntil([] { return false; }, std::chrono::seconds(20));
            },
            ::testing::KilledBySignal(c.signal), "ended on the main thread, no waiter woken")
            << "signal " << c.signal;
    }
}

bool pendingHere(int signal) {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, signal) == 1;
}

// SIGTERM, then SIGHUP (closing the terminal, say), while a job holds the main loop: the second
// comes while the end runs, or while the loop has its grace period to get to the first, or as
// the line that says the grace ran out is written (with SIGINT too), or after it. Once the end
// has begun, it finishes, and the process ends by the first signal; the signals that came by
// the time the line was written wait with the first, every one of them; only one sent after
// the line ends the process at once. The grace period runs out in the real wait, whose deadline
// the seam makes now. The loop is set free, and the end learns how the second went, once the
// taking thread has taken what was sent and waits for the next signal: a signal judged wrongly
// shows at once, and one never taken fails after the gate's bound.
TEST(TerminationDeathTest, ASecondSignalWaitsWithTheFirstUnlessSentAfterTheBusyLine) {
    enum class Second { DuringTheEnd, DuringTheGrace, AsTheBusyLineIsWritten, AfterTheBusyLine };
    const struct {
        const char* name;
        Second comes;
        bool graceRunsOut;
        int endsBy;
        const char* says;
    } cases[] = {
        {"during the end", Second::DuringTheEnd, false, SIGTERM,
         "end begun; whole, the second left to the end\n"},
        {"while the loop has its grace", Second::DuringTheGrace, false, SIGTERM,
         "end begun; whole, the second left to the end\n"},
        {"before the grace ran out and the line said so", Second::DuringTheGrace, true, SIGTERM,
         "busy; ending once the current command is done.*\n"
         "end begun; whole, the second taken with the first\n"},
        {"as the busy line is written, with a third", Second::AsTheBusyLineIsWritten, true, SIGTERM,
         "busy; ending once the current command is done.*\n"
         "end begun; whole, the second taken with the first\n"},
        {"after the busy line", Second::AfterTheBusyLine, true, SIGHUP,
         "busy; ending once the current command is done"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                Gate loopFree;
                Gate endBegun;
                Gate secondJudged;
                std::atomic<bool> firstHanded{false};
                std::atomic<bool> sent{false};
                std::atomic<bool> leftToTheEnd{false};
                const auto sendSecond = [&] {
                    ::kill(::getpid(), SIGHUP);
                    if (c.comes == Second::AsTheBusyLineIsWritten) {
                        ::kill(::getpid(), SIGINT);
                    }
                    sent = true;
                };
                Termination::onEnd([&] {
                    std::fputs("end begun;", stderr);
                    if (c.comes == Second::DuringTheEnd) {
                        sendSecond();
                    }
                    endBegun.open();
                    std::fputs(!secondJudged.pass() ? " the second never judged\n"
                               : leftToTheEnd       ? " whole, the second left to the end\n"
                                                    : " whole, the second taken with the first\n",
                               stderr);
                });
                const StepHook<TerminationStep> hook([&](TerminationStep step) {
                    switch (step) {
                    case TerminationStep::LeaveToTheEnd:
                        leftToTheEnd = true;
                        break;
                    case TerminationStep::WaitForTheLoop:
                        firstHanded = true;
                        if (c.comes == Second::DuringTheGrace) {
                            sendSecond();
                        }
                        if (c.graceRunsOut) {
                            return ETIMEDOUT;
                        }
                        loopFree.open();
                        endBegun.pass();
                        break;
                    case TerminationStep::SaidTheEndWaits:
                        if (c.comes == Second::AsTheBusyLineIsWritten) {
                            sendSecond();
                        }
                        break;
                    case TerminationStep::WaitForASignal:
                        if (c.comes == Second::AfterTheBusyLine && firstHanded && !sent) {
                            sendSecond();
                        } else if (sent && !pendingHere(SIGHUP) && !pendingHere(SIGINT)) {
                            secondJudged.open();
                            loopFree.open();
                        }
                        break;
                    }
                    return 0;
                });
                MainExecutor::shared().post([&] { loopFree.pass(); });
                ::kill(::getpid(), SIGTERM);
                ExecutorDriver::shared().runUntil([] { return false; }, std::chrono::seconds(20));
            },
            ::testing::KilledBySignal(c.endsBy), c.says)
            << c.name;
    }
}

// A termination signal set to be ignored after the install is dropped: the process goes on
// until the next one, which ends it through the main loop.
TEST(TerminationDeathTest, ASignalIgnoredSinceTheInstallIsDropped) {
    EXPECT_EXIT(
        {
            Termination::onEnd([] { std::fputs("ended through the main loop\n", stderr); });
            std::signal(SIGINT, SIG_IGN);
            ::kill(::getpid(), SIGINT);
            ::kill(::getpid(), SIGTERM);
            ExecutorDriver::shared().runUntil([] { return false; }, std::chrono::seconds(20));
        },
        ::testing::KilledBySignal(SIGTERM), "ended through the main loop");
}

// A signal sent to the main thread alone (tgkill), which blocks it, is not held there: its run
// loop passes it on while it waits, and the process ends through the loop by that signal.
TEST(TerminationDeathTest, ASignalSentToTheMainThreadAloneIsPassedOn) {
    EXPECT_EXIT(
        {
            Termination::onEnd([] {
                std::fputs(isMainThread() ? "ended on the main thread\n" : "ended elsewhere\n",
                           stderr);
            });
            ::syscall(SYS_tgkill, ::getpid(), ::gettid(), SIGTERM);
            std::thread([] { // should the signal be held after all
                std::this_thread::sleep_for(std::chrono::seconds(20));
                MainExecutor::shared().stop();
            })
                .detach();
            MainExecutor::shared().run();
        },
        ::testing::KilledBySignal(SIGTERM), "ended on the main thread");
}

} // namespace
} // namespace platform::runtime
