#include "foundation/Processes.hpp"

#include "TemporaryFolder.hpp"
#include "tests/support/ChildProcesses.hpp"
#include "tests/support/EnvironmentVariable.hpp"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvara {
namespace {

Data bytes(std::string_view text) {
    return Data(text.begin(), text.end());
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

TEST(Processes, NotWaitingSucceedsAtOnce) {
    const auto children = testsupport::childProcesses();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(shell("/bin/sh", "sleep 0.3; exit 3", std::nullopt, std::nullopt, false).success);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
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

TEST(Processes, ATimedOutChildIsTerminatedReapedAndReportedAsFailed) {
    // Exits 0 on SIGTERM: still a failure, since it did not finish in time.
    const auto start = std::chrono::steady_clock::now();
    const auto status = shell("/bin/sh", "trap 'exit 0' TERM; echo started; sleep 5 & wait", 0.2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(status.success);
    EXPECT_EQ(status.outputText(), "started");
    // No zombie (nor any child) is left behind.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Processes, AChildIgnoringTerminationIsKilled) {
    const auto start = std::chrono::steady_clock::now();
    const auto status = shell("/bin/sh", "trap '' TERM; while :; do sleep 0.05; done", 0.1);
    EXPECT_FALSE(status.success);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(Processes, OutputThatIsNotUtf8HasNoText) {
    const auto status = shell("/bin/sh", "printf '\\377\\376'");
    EXPECT_EQ(status.output, (Data{0xFF, 0xFE}));
    EXPECT_EQ(status.outputText(), std::nullopt);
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

TEST(Processes, EndingAProgramEndsWhatItStartedInItsGroup) {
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
        Inheritors inheritors;
        const std::vector<std::string> args{"-c", c.command, inheritors.path()};
        if (c.byTerminate) {
            const auto process = launchProcess("/bin/sh", args);
            ASSERT_TRUE(process);
            ASSERT_TRUE(inheritors.written()) << c.how;
            process->terminate(0.5);
        } else {
            EXPECT_FALSE(runProcess("/bin/sh", args, 1.0).success) << c.how;
        }
        EXPECT_EQ(inheritors.writtenUntilAllEnd(), std::optional<std::string>("x")) << c.how;
    }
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

TEST(Processes, BothWaysOfWatchingKeepTheLimit) {
    for (const auto watch : {ExitWatch::descriptor, ExitWatch::polling}) {
        const auto name = watch == ExitWatch::descriptor ? "descriptor" : "polling";
        LaunchedProcess sleeper(spawn({"/bin/sleep", "30"}), {}, {}, watch);
        EXPECT_FALSE(sleeper.waitUntilExit(0.05)) << name;
        EXPECT_FALSE(sleeper.waitUntilExit(-1)) << name;
        EXPECT_FALSE(sleeper.waitUntilExit(notANumber)) << name;
        sleeper.terminate(0.5);
        EXPECT_TRUE(sleeper.waitUntilExit(-1)) << name; // ended and reaped
        LaunchedProcess quick(spawn({"/bin/sh", "-c", "sleep 0.05; exit 7"}), {}, {}, watch);
        EXPECT_TRUE(quick.waitUntilExit(30)) << name;
        EXPECT_EQ(quick.exitStatus(), 7) << name;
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

} // namespace
} // namespace kelvara
