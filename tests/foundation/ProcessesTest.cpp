#include "foundation/Processes.hpp"

#include "TemporaryFolder.hpp"
#include "foundation/ProcessDescriptor.hpp"
#include "foundation/ProcessSpawn.hpp"
#include "platform/runtime/StepHook.hpp"
#include "tests/platform/runtime/SignalStatus.hpp"
#include "tests/support/ChildProcesses.hpp"
#include "tests/support/EnvironmentVariable.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kelvara {
namespace {

Data bytes(std::string_view text) {
    return Data(text.begin(), text.end());
}

// Whether this process has no child left, running or unreaped.
bool noChildLeft() {
    siginfo_t info{};
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

TEST(Processes, OutputAndStatusOfAProgram) {
    const auto hello = shell("/bin/sh", "printf 'hello\\n'; printf 'oops' >&2");
    EXPECT_TRUE(hello.success);
    EXPECT_EQ(hello.outputText(), "hello");
    EXPECT_EQ(hello.output, bytes("hello\n"));
    EXPECT_EQ(hello.errorText(), "oops");
    const auto failing = shell("/bin/sh", "echo partial; exit 1");
    EXPECT_FALSE(failing.success);
    EXPECT_EQ(failing.outputText(), "partial");
}

TEST(Processes, ArgumentsReachTheProgramUnchangedWithoutAShell) {
    const auto status = runProcess("/bin/echo", {"$HOME", "a;b", "'quoted'"});
    EXPECT_EQ(status.outputText(), "$HOME a;b 'quoted'");
}

TEST(Processes, AMissingProgramFailsWithoutOutputs) {
    for (const std::string path : {"/nonexistent/program", "/etc/hostname", "/tmp"}) {
        const auto status = runProcess(path, {});
        EXPECT_FALSE(status.success) << path;
        EXPECT_EQ(status.output, std::nullopt) << path;
        EXPECT_EQ(status.error, std::nullopt) << path;
    }
}

// The program runs until the test makes a file, which it does only once the run has answered:
// not waiting cannot have waited for it. (A run that waited would end after 20 s, and fail.)
TEST(Processes, NotWaitingSucceedsAtOnce) {
    const testing::TemporaryFolder folder;
    const auto go = folder / "go";
    const auto children = testsupport::childProcesses();
    EXPECT_TRUE(shell("/bin/sh",
                      "n=0; while [ ! -e '" + go +
                          "' ] && [ $n -lt 2000 ]; do sleep 0.01; n=$((n+1)); done; exit 3",
                      std::nullopt, std::nullopt, false)
                    .success);
    EXPECT_EQ(testsupport::childProcesses().size(), children.size() + 1) << "it runs on";
    folder.write("go", "");
    EXPECT_TRUE(testsupport::childProcessesEnd(children, std::chrono::seconds(10)))
        << "the program runs on, and is reaped when it ends";
}

TEST(Processes, TheEnvironmentCarriesTheCaptureFiles) {
    const auto process = launchProcess("/bin/sh", {"-c", "echo \"$GREETING\"; echo to-err >&2"},
                                       Environment{{"GREETING", "hi"}, {"PATH", "/bin:/usr/bin"}});
    ASSERT_TRUE(process);
    ASSERT_TRUE(process->waitUntilExit());
    EXPECT_EQ(stdoutData(*process), bytes("hi\n"));
    EXPECT_EQ(stderrData(*process), bytes("to-err\n"));
    const auto out = process->environment().at(stdoutCaptureVariable);
    const auto folder = std::filesystem::path(out).parent_path();
    EXPECT_EQ(std::filesystem::path(out).filename(), "stdout");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u); // the capture is private
}

// A pipe whose write end every program started while it is open inherits (at /dev/fd/N), and
// with it what those programs start: its read end sees the end of the stream once all of them
// have ended. The waits are in real time, and generous: they only end a failing test.
class Inheritors {
public:
    Inheritors() {
        EXPECT_EQ(pipe(fds_), 0);
        fcntl(fds_[0], F_SETFD, FD_CLOEXEC);
    }
    ~Inheritors() {
        close(fds_[0]);
        closeWriteEnd();
    }
    Inheritors(const Inheritors&) = delete;
    Inheritors& operator=(const Inheritors&) = delete;

    // Where a command writes to tell it got this far.
    std::string path() const { return "/dev/fd/" + std::to_string(fds_[1]); }

    // Whether something was written, leaving it to be read.
    bool written() const {
        pollfd ready{fds_[0], POLLIN, 0};
        return poll(&ready, 1, waitMs) > 0;
    }

    // What they wrote, once all of them have ended; nothing while some still run.
    std::optional<std::string> writtenUntilAllEnd() {
        closeWriteEnd();
        std::string text;
        for (;;) {
            char byte;
            if (!written()) {
                return std::nullopt;
            }
            const auto n = read(fds_[0], &byte, 1);
            if (n <= 0) {
                return n == 0 ? std::optional(text) : std::nullopt;
            }
            text += byte;
        }
    }

private:
    static constexpr int waitMs = 15000;
    void closeWriteEnd() {
        if (fds_[1] >= 0) {
            close(fds_[1]);
            fds_[1] = -1;
        }
    }
    int fds_[2] = {-1, -1};
};

// How a run of `sh -c command` went: its status, how long it took from the start of its time
// limit, and what the command and all it started wrote to $0, once they all ended.
struct TimedRun {
    ProcessStatus status;
    std::chrono::steady_clock::duration sinceTheLimitBegan;
    std::optional<std::string> written;
};

// Runs `sh -c command` with a path to write to as $0. Its time limit counts from the moment the
// command first wrote there, however long the machine took to start it.
TimedRun runFromWhenItWrote(const std::string& command, std::optional<double> limit) {
    Inheritors inheritors;
    std::chrono::steady_clock::time_point limitBegan;
    auto status = [&] {
        const platform::runtime::StepHook<RunStep> fromWhenItWrote([&](RunStep) {
            EXPECT_TRUE(inheritors.written()) << "not started: " << command;
            limitBegan = std::chrono::steady_clock::now();
            return 0;
        });
        return runProcess("/bin/sh", {"-c", command, inheritors.path()}, limit);
    }();
    const auto since = std::chrono::steady_clock::now() - limitBegan;
    return {std::move(status), since, inheritors.writtenUntilAllEnd()};
}

TEST(Processes, ATimedOutChildIsTerminatedReapedAndReportedAsFailed) {
    // Exits 0 on SIGTERM: still a failure, since it did not finish in time.
    const auto run =
        runFromWhenItWrote("trap 'exit 0' TERM; echo started; printf x > $0; sleep 30 & wait", 0.2);
    EXPECT_LT(run.sinceTheLimitBegan, std::chrono::seconds(10)) << "not waited for";
    EXPECT_FALSE(run.status.success);
    EXPECT_EQ(run.status.outputText(), "started");
    // No zombie (nor any child) is left behind.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Processes, AChildIgnoringTerminationIsKilled) {
    const auto run =
        runFromWhenItWrote("trap '' TERM; printf x > $0; while :; do sleep 0.05; done", 0.1);
    EXPECT_FALSE(run.status.success);
    EXPECT_LT(run.sinceTheLimitBegan, std::chrono::seconds(10)) << "killed after the grace";
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(Processes, OutputThatIsNotUtf8HasNoText) {
    const auto status = shell("/bin/sh", "printf '\\377\\376'");
    EXPECT_EQ(status.output, (Data{0xFF, 0xFE}));
    EXPECT_EQ(status.outputText(), std::nullopt);
}

// Runs `sh -c command` with a path to write to as $0, ends it through `terminate` (with a grace
// of 1.5 s, which a child that takes 0.2 s to end on the request does not use up however busy
// the machine) once it wrote something, or else through a time limit of 1 s counted from then,
// and answers what was written once all it started has ended.
std::optional<std::string> writtenOnceEnded(const std::string& command, bool byTerminate) {
    if (!byTerminate) {
        const auto run = runFromWhenItWrote(command, 1.0);
        EXPECT_FALSE(run.status.success) << command;
        return run.written;
    }
    Inheritors inheritors;
    const auto process = launchProcess("/bin/sh", {"-c", command, inheritors.path()});
    if (!process || !inheritors.written()) {
        ADD_FAILURE() << "not started: " << command;
        return std::nullopt;
    }
    process->terminate(1.5);
    return inheritors.writtenUntilAllEnd();
}

// While it lives, the launcher takes the paths of a kernel that neither reaches a group nor
// keeps an exit through a process descriptor (before Linux 6.9).
class AsAnOlderKernel {
public:
    explicit AsAnOlderKernel(bool older = true) { answerAsAnOlderKernel(older); }
    ~AsAnOlderKernel() { answerAsAnOlderKernel(false); }
    AsAnOlderKernel(const AsAnOlderKernel&) = delete;
    AsAnOlderKernel& operator=(const AsAnOlderKernel&) = delete;
};

// Ending a program, on this kernel and on an older one.
class EndingAProgram : public ::testing::TestWithParam<bool> {
protected:
    const AsAnOlderKernel kernel{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Processes, EndingAProgram, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "OnAnOlderKernel" : "OnThisKernel");
                         });

TEST_P(EndingAProgram, EndsWhatItStartedInItsGroup) {
    // Each command starts a child that would sleep for a minute, then says so ("x").
    const struct {
        const char* how;
        const char* command;
        bool byTerminate;
    } cases[] = {
        {"time limit", "sleep 60 & printf x > $0; wait", false},
        {"time limit, child ignoring the request",
         "(trap '' TERM; printf x > $0; exec sleep 60) & wait", false},
        {"terminate", "sleep 60 & printf x > $0; wait", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writtenOnceEnded(c.command, c.byTerminate), std::optional<std::string>("x"))
            << c.how;
    }
}

TEST_P(EndingAProgram, GivesWhatItStartedItsGraceOnceTheProgramHasEnded) {
    // The program's child takes 0.2 s to end on the request, then says so ("x"); the program
    // itself ends at once on it, or has ended already.
    const std::string child =
        "(trap 'sleep 0.2; printf x > $0; exit 0' TERM; printf r > $0; while :; do sleep 0.05; "
        "done) & ";
    for (const std::string& program : {child + "wait", child + "exit 0"}) {
        EXPECT_EQ(writtenOnceEnded(program, true), std::optional<std::string>("rx")) << program;
    }
    // A time limit gives the run's own grace of half a second: a child that does not end on
    // the request holds the run for all of it, after the program itself has ended.
    const auto run = runFromWhenItWrote(
        "(trap '' TERM; printf r > $0; while :; do sleep 0.05; done) & wait", 0.2);
    EXPECT_FALSE(run.status.success);
    EXPECT_GE(run.sinceTheLimitBegan, std::chrono::milliseconds(700));
    EXPECT_EQ(run.written, std::optional<std::string>("r"));
}

TEST_P(EndingAProgram, ReportsHowItEnded) {
    // The grace leaves a program that ends on the request time enough, however busy the
    // machine; the other is killed when it runs out.
    const struct {
        const char* command;
        double grace;
        std::optional<int> status;
    } cases[] = {
        {"trap 'exit 3' TERM; printf r > $0; while :; do sleep 0.05; done", 2.0, 3},
        {"trap '' TERM; printf r > $0; while :; do sleep 0.05; done", 0.5, std::nullopt}, // killed
    };
    for (const auto& c : cases) {
        Inheritors inheritors;
        const auto process = launchProcess("/bin/sh", {"-c", c.command, inheritors.path()});
        ASSERT_TRUE(process && inheritors.written()) << c.command;
        process->terminate(c.grace);
        EXPECT_TRUE(process->waitUntilExit(-1)) << c.command; // reaped
        EXPECT_EQ(process->exitStatus(), c.status) << c.command;
    }
    EXPECT_TRUE(noChildLeft());
}

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

TEST(Processes, ALimitThatHasRunOutStopsTheProgramAndFails) {
    // "Now plus the limit" is already past: the program, which would exit 0 if waited for, is
    // stopped as on a time-out.
    for (const double limit : {-1.0, -infinity, notANumber, 0.0}) {
        EXPECT_FALSE(runProcess("/bin/sleep", {"2"}, limit).success) << limit;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << limit; // stopped and reaped
    }
}

TEST(Processes, AnInfiniteOrVeryLongLimitWaitsForTheExit) {
    for (const double limit : {infinity, 1e12, 3e9}) {
        const auto status = shell("/bin/sh", "sleep 0.05; echo done", limit);
        EXPECT_TRUE(status.success) << limit;
        EXPECT_EQ(status.outputText(), "done") << limit;
    }
}

pid_t spawn(std::vector<const char*> argv) {
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(
        posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), nullptr), 0);
    return pid;
}

// The process watched through a descriptor, or (none) by checking at growing intervals.
std::unique_ptr<LaunchedProcess> watched(pid_t pid, bool withDescriptor) {
    const int descriptor = withDescriptor ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
    EXPECT_EQ(descriptor >= 0, withDescriptor);
    return std::make_unique<LaunchedProcess>(pid, descriptor, Environment{});
}

TEST(Processes, BothWaysOfWatchingKeepTheLimit) {
    for (const bool withDescriptor : {true, false}) {
        const auto name = withDescriptor ? "descriptor" : "polling";
        const auto sleeper = watched(spawn({"/bin/sleep", "30"}), withDescriptor);
        EXPECT_FALSE(sleeper->waitUntilExit(0.05)) << name;
        EXPECT_FALSE(sleeper->waitUntilExit(-1)) << name;
        EXPECT_FALSE(sleeper->waitUntilExit(notANumber)) << name;
        sleeper->terminate(0.5);
        EXPECT_TRUE(sleeper->waitUntilExit(-1)) << name; // ended and reaped
        const auto quick = watched(spawn({"/bin/sh", "-c", "sleep 0.05; exit 7"}), withDescriptor);
        EXPECT_TRUE(quick->waitUntilExit(30)) << name;
        EXPECT_EQ(quick->exitStatus(), 7) << name;
    }
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

// Runs in a temporary folder of its own, so what the runs leave there is theirs.
class CaptureFolders : public ::testing::Test {
protected:
    std::vector<std::string> left() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    testing::TemporaryFolder temporary;
    const testsupport::EnvironmentVariable temporaryFolder{"TMPDIR", temporary.path()};
};

TEST_F(CaptureFolders, NoneOutlivesItsRunWhateverTheOutcome) {
    const struct {
        const char* outcome;
        std::function<void()> run;
    } cases[] = {
        {"success", [] { EXPECT_TRUE(shell("/bin/sh", "echo hi").success); }},
        {"failure", [] { EXPECT_FALSE(shell("/bin/sh", "echo partial; exit 1").success); }},
        {"timed out", [] { EXPECT_FALSE(shell("/bin/sh", "sleep 30", 0.05).success); }},
        {"out of time at once", [] { EXPECT_FALSE(runProcess("/bin/sleep", {"30"}, -1).success); }},
        {"not waited for",
         [] { EXPECT_TRUE(runProcess("/bin/sleep", {"1"}, std::nullopt, {}, false).success); }},
        {"not started", [] { EXPECT_FALSE(runProcess("/nonexistent/program", {}).success); }},
        {"launched and let go",
         [] {
             EXPECT_TRUE(launchProcess("/bin/sh", {"-c", "echo hi"}) != nullptr);
         }},
    };
    const auto children = testsupport::childProcesses();
    for (const auto& c : cases) {
        c.run();
        EXPECT_EQ(left(), std::vector<std::string>{}) << c.outcome;
    }
    EXPECT_TRUE(testsupport::childProcessesEnd(children, std::chrono::seconds(10)));
}

TEST(Processes, ALargeOutputIsCapturedByteForByte) {
    testing::TemporaryFolder folder;
    std::string content(3 * 1024 * 1024 + 7, '\0');
    std::mt19937 random(26);
    for (auto& byte : content) {
        byte = static_cast<char>(random() & 0xFF);
    }
    const auto file = folder.write("large", content);
    const Data expected(content.begin(), content.end());
    const auto out = runProcess("/bin/cat", {file});
    ASSERT_TRUE(out.success);
    EXPECT_TRUE(out.output == expected);
    const auto both = runProcess("/bin/sh", {"-c", "cat \"$1\" >&2; cat \"$1\" >&2", "sh", file});
    ASSERT_TRUE(both.success);
    Data twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_TRUE(both.error == twice);
    EXPECT_EQ(both.output, Data{});
}

// Runs `run` in a child process whose controlling terminal is a new pseudo-terminal, read as
// its standard input, with the child's group in the terminal's foreground and `typed` typed
// on it. Answers what `run` answered; none when the child did not end within 20 s (it is
// killed then).
std::optional<std::string> underATerminal(const std::string& typed,
                                          const std::function<std::string()>& run) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    int report[2] = {-1, -1};
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0 || pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        const int terminal = setsid() < 0 ? -1 : open(name, O_RDWR);
        if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0 ||
            dup2(terminal, STDIN_FILENO) < 0) {
            _exit(1);
        }
        const auto answer = run();
        const bool whole =
            write(report[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        _exit(whole ? 0 : 1);
    }
    close(report[1]);
    EXPECT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::string answer;
    bool ended = false;
    for (char buffer[256];;) {
        pollfd ready{report[0], POLLIN, 0};
        if (poll(&ready, 1, 20000) <= 0) {
            break;
        }
        const auto n = read(report[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        answer.append(buffer, static_cast<size_t>(n));
    }
    if (!ended) {
        kill(child, SIGKILL);
    }
    waitpid(child, nullptr, 0);
    close(report[0]);
    close(master);
    return ended ? std::optional(answer) : std::nullopt;
}

TEST(Processes, AProgramReadingItsInputUnderATerminalIsNeitherStoppedNorFedTheTerminal) {
    const auto answer = underATerminal("hello\n", [] {
        const auto start = std::chrono::steady_clock::now();
        const auto status = runProcess("/bin/sh", {"-c", "read x; echo got:$x"}, 3.0);
        const bool quick = std::chrono::steady_clock::now() - start < std::chrono::seconds(2);
        return std::string(status.success ? "success" : "failure") +
               (quick ? " quick " : " slow ") + status.outputText().value_or("(none)");
    });
    EXPECT_EQ(answer, std::optional<std::string>("success quick got:"));
}

// Whether the running kernel is at least the given version.
bool kernelAtLeast(int major, int minor) {
    utsname names{};
    int runningMajor = 0, runningMinor = 0;
    return uname(&names) == 0 &&
           std::sscanf(names.release, "%d.%d", &runningMajor, &runningMinor) == 2 &&
           std::pair(runningMajor, runningMinor) >= std::pair(major, minor);
}

// As an older kernel, a process descriptor reaches no group and keeps no exit, whatever this
// kernel does: the launcher's tests of the older paths really take them.
TEST(ProcessDescriptor, AsAnOlderKernelItReachesNoGroupAndKeepsNoExit) {
    for (const bool older : {false, true}) {
        const AsAnOlderKernel kernel(older);
        const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
        char* argv[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>("30"), nullptr};
        SpawnedProcess sleeper;
        ASSERT_EQ(spawnProcess(argv[0], argv, environ, {nothing, nothing, nothing}, sleeper), 0);
        close(nothing);
        ASSERT_GE(sleeper.descriptor, 0);
        const bool reachesGroups = !older && kernelAtLeast(6, 9);
        const bool keepsExits = !older && kernelAtLeast(6, 15);
        EXPECT_EQ(signalThrough(sleeper.descriptor, 0, SignalScope::process), 0) << older;
        EXPECT_EQ(signalThrough(sleeper.descriptor, 0, SignalScope::group),
                  reachesGroups ? 0 : EINVAL)
            << older;
        kill(sleeper.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(sleeper.pid, &status, 0), sleeper.pid);
        EXPECT_EQ(waitStatusOfReaped(sleeper.descriptor),
                  keepsExits ? std::optional(status) : std::nullopt)
            << older;
        close(sleeper.descriptor);
    }
}

// A started program begins with the termination signals unblocked and not ignored, whatever
// this process does with them (it blocks them in every thread but the one that takes them).
TEST(Processes, AProgramStartsWithTheTerminationSignalsAtTheirDefaults) {
    using platform::runtime::testing::holds;
    using platform::runtime::testing::signalSet;
    const auto status = runProcess("/bin/cat", {"/proc/self/status"});
    ASSERT_TRUE(status.success);
    const auto text = status.outputText().value_or("");
    const auto blocked = signalSet(text, "SigBlk"), ignored = signalSet(text, "SigIgn");
    ASSERT_TRUE(blocked && ignored) << text;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
        EXPECT_FALSE(holds(*blocked, signal)) << signal;
        EXPECT_FALSE(holds(*ignored, signal)) << signal;
    }
}

// This process ignores SIGCHLD, so the kernel reaps each child the moment it ends.
class IgnoredChildSignal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kernelAtLeast(6, 15)) {
            GTEST_SKIP() << "the kernel keeps no exit for a reaped child's descriptor";
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGCHLD, &ignore, &before);
    }
    void TearDown() override { sigaction(SIGCHLD, &before, nullptr); }

    struct sigaction before {};
};

TEST_F(IgnoredChildSignal, TheExitIsStillReported) {
    const struct {
        const char* command;
        std::optional<double> limit;
        bool success;
        std::optional<std::string> output;
    } cases[] = {
        {"true", 10.0, true, ""},
        {"echo hi", std::nullopt, true, "hi"},
        {"echo partial; exit 1", 10.0, false, "partial"},
        {"kill -KILL $$", 10.0, false, ""},
        {"echo started; sleep 30", 0.2, false, "started"},
    };
    for (const auto& c : cases) {
        const auto status =
            runFromWhenItWrote("printf x > $0; " + std::string(c.command), c.limit).status;
        EXPECT_EQ(status.success, c.success) << c.command;
        EXPECT_EQ(status.outputText(), c.output) << c.command;
    }
    const auto process = launchProcess("/bin/sh", {"-c", "exit 7"});
    ASSERT_TRUE(process);
    EXPECT_TRUE(process->waitUntilExit(10.0));
    EXPECT_EQ(process->exitStatus(), 7);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(IgnoredChildSignal, AnExitTheKernelDoesNotKeepIsAFailure) {
    // Nobody can learn the exit of a child the kernel reaped: it is no success.
    const AsAnOlderKernel older;
    EXPECT_FALSE(shell("/bin/sh", "true", 10.0).success);
    const auto process = launchProcess("/bin/sh", {"-c", "exit 0"});
    ASSERT_TRUE(process);
    EXPECT_TRUE(process->waitUntilExit(10.0));
    EXPECT_EQ(process->exitStatus(), std::nullopt);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(IgnoredChildSignal, EndingAProgramStillEndsItsGroup) {
    // The program has ended, and the kernel reaped it, before it is ended.
    EXPECT_EQ(writtenOnceEnded("sleep 60 & printf x > $0; exit 0", true),
              std::optional<std::string>("x"));
    EXPECT_TRUE(noChildLeft());
}

} // namespace
} // namespace kelvara
