#include "foundation/CrashRestart.hpp"

#include "TemporaryFolder.hpp"
#include "foundation/Execv.hpp"
#include "platform/runtime/Termination.hpp"
#include "tests/platform/runtime/SignalStatus.hpp"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kelvara {
namespace {

// Set in a process that starts this test binary anew to see what it starts with.
constexpr const char* kReportTheMask = "NOCTAVO_TEST_REPORT_SIGNAL_MASK";

// The signals a program must be able to end or crash by from its start.
constexpr std::pair<int, const char*> kEndingSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},   {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"}, {SIGPIPE, "SIGPIPE"}, {SIGSEGV, "SIGSEGV"}};

// This binary started anew with kReportTheMask set says which of those it starts with blocked,
// on standard error, and ends before anything of its own runs: a program that does not touch
// its mask as it starts, as a shell may.
[[maybe_unused]] const bool reportedTheMask = [] {
    if (!std::getenv(kReportTheMask)) {
        return false;
    }
    const auto blocked =
        platform::runtime::testing::signalSet(testing::readFile("/proc/self/status"), "SigBlk");
    std::string names;
    for (const auto& [signal, name] : kEndingSignals) {
        if (!blocked || platform::runtime::testing::holds(*blocked, signal)) {
            names += std::string(" ") + name;
        }
    }
    std::fprintf(stderr, "started with blocked:%s\n", names.empty() ? " none" : names.c_str());
    std::_Exit(0);
}();

const double now = 1765700000.25;

std::string at(double t) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, t).ptr);
}

TEST(RestartRecord, NextArgumentFollowsTheRecord) {
    const std::string recent3 = "restarts=" + at(now - 1) + ":" + at(now - 2) + ":" + at(now - 3);
    const std::string recent4 = recent3 + ":" + at(now - 4);
    const std::string oldAndRecent =
        "restarts=" + at(now - 100) + ":" + at(now - 10) + ":" + at(now - 11) + ":" + at(now - 9.5);
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> expected;
    } cases[] = {
        {{"app"}, "restarts=1765700000.25"},
        {{"app", recent3}, recent3 + ":1765700000.25"},
        {{"app", recent4}, std::nullopt},
        // Ten seconds old or older do not count but stay in the record.
        {{"app", oldAndRecent + ":" + at(now - 1) + ":" + at(now - 2)},
         oldAndRecent + ":" + at(now - 1) + ":" + at(now - 2) + ":1765700000.25"},
        // A piece that is not a number counts as absent.
        {{"app", recent3 + ":soon"}, recent3 + ":soon:1765700000.25"},
        {{"app", "restarts"}, std::nullopt},
        {{"app", "--verbose"}, std::nullopt},
        {{"app", "restarts=1", "x"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(restartRecord::nextArgument(c.arguments, now), c.expected)
            << (c.arguments.size() > 1 ? c.arguments[1] : "");
    }
}

struct Outcome {
    std::string output;
    int status = -1;
};

// Runs `crash` in a child that installed the handlers for `executable` and `arguments`, and
// collects what the relaunched program (or the child) printed and its exit status.
template <class Crash>
Outcome crashChild(const std::string& executable, const std::vector<std::string>& arguments,
                   Crash crash) {
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        restartOnCrash(executable, arguments);
        crash();
        _exit(42);
    }
    close(pipeEnds[1]);
    Outcome outcome;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        outcome.output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return outcome;
}

double recordedTime(const std::string& output, size_t index) {
    const auto pieces = restartRecord::times(output.substr(0, output.find('\n')));
    return index < pieces.size() ? pieces[index] : -1;
}

TEST(CrashRestart, AFatalSignalRelaunchesWithTheCrashTime) {
    const auto before = static_cast<double>(time(nullptr));
    const auto outcome = crashChild("/bin/echo", {"app"}, [] { raise(SIGSEGV); });
    EXPECT_EQ(outcome.status, 0);
    ASSERT_EQ(outcome.output.rfind("restarts=", 0), 0u) << outcome.output;
    EXPECT_NEAR(recordedTime(outcome.output, 0), before, 2.0);
}

// An exception that leaves a noexcept function is never caught; the call goes through a
// pointer, so the compiler cannot see that it throws.
void throwBoom() {
    throw std::runtime_error("boom");
}
void callWithoutExceptions(void (*function)()) noexcept {
    function();
}
void throwUncaught() {
    callWithoutExceptions(throwBoom);
}

TEST(CrashRestart, AnUncaughtExceptionAppendsToTheRecord) {
    const std::string record = "restarts=" + at(static_cast<double>(time(nullptr)) - 100);
    const auto outcome = crashChild("/bin/echo", {"app", record}, [] { throwUncaught(); });
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output.rfind(record + ":", 0), 0u) << outcome.output;
    EXPECT_GT(recordedTime(outcome.output, 1), recordedTime(outcome.output, 0));
}

TEST(CrashRestart, TooManyRecentRestartsEndWithStatus1) {
    const auto t = at(static_cast<double>(time(nullptr)) - 1);
    const auto outcome =
        crashChild("/bin/echo", {"app", "restarts=" + t + ":" + t + ":" + t + ":" + t},
                   [] { raise(SIGABRT); });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "");
}

TEST(CrashRestart, AFailedRelaunchEndsWithStatus1) {
    const auto outcome = crashChild("/nonexistent/app", {"app"}, [] { raise(SIGBUS); });
    EXPECT_EQ(outcome.status, 1);
}

TEST(CrashRestart, AMalformedCommandLineEndsWithStatus1) {
    const auto outcome = crashChild("/bin/echo", {"app", "--verbose"}, [] { raise(SIGILL); });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "");
}

// The relaunched program, and one started through execv, begin with no ending signal blocked,
// however the process that starts them blocks its own: a crash on the main thread (which
// blocks the termination signals) and a hang-up that the thread taking them hands to the crash
// restart (where they are blocked too: the handler installed last owns the signal).
TEST(CrashRestartDeathTest, ANewProgramStartsWithNoEndingSignalBlocked) {
    const struct {
        const char* name;
        std::function<void()> start;
    } cases[] = {
        {"a crash",
         [] {
             restartOnCrash("/proc/self/exe", {"app"});
             raise(SIGSEGV);
         }},
        {"a hang-up taken for the process's end",
         [] {
             restartOnCrash("/proc/self/exe", {"app"});
             ::kill(::getpid(), SIGHUP);
             std::this_thread::sleep_for(std::chrono::seconds(20));
         }},
        {"execv", [] { kelvara::execv("/proc/self/exe", {}); }},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                platform::runtime::Termination::install();
                ::setenv(kReportTheMask, "1", 1);
                c.start();
                std::_Exit(3); // never started
            },
            ::testing::ExitedWithCode(0), "started with blocked: none")
            << c.name;
    }
}

} // namespace
} // namespace kelvara
