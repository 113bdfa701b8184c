#include "foundation/Processes.hpp"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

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
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(shell("/bin/sh", "sleep 0.3; exit 3", std::nullopt, std::nullopt, false).success);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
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

} // namespace
} // namespace kelvara
