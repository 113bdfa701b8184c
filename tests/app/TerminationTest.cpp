#include "ProgramRun.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using platform::defaults::PlistValue;
using platform::defaults::UserDefaults;

// A few runs in the ordinary suite; the stress preset asks for hundreds.
int runs() {
    const char* text = std::getenv("NOCTAVO_STRESS_RUNS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 2;
}

std::string readFile(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// Three displays, dimmed through gamma and through overlays in turn, with settings written
// and the pointer moving: everything the program changes on the desktop, over and over.
std::string busyLines(int round) {
    std::ostringstream lines;
    lines << "pointer " << (round * 37) % 5000 << " 300\n"
          << "press f1\npress f1 shift\n"
          << (round % 4 == 0 ? "launch org.justgetflux.flux\n" : "")
          << (round % 4 == 2 ? "terminate 50000\n" : "") << "default marker " << round << "\n"
          << "press f2\n";
    return lines.str();
}

class Termination : public ::testing::Test {
protected:
    // The program may go first.
    void SetUp() override { pipeHandler = std::signal(SIGPIPE, SIG_IGN); }
    void TearDown() override {
        std::signal(SIGPIPE, pipeHandler);
        fs::remove(errorFile);
    }

    void (*pipeHandler)(int) = SIG_DFL;

    fs::path errorFile = UserDefaults::configurationFolder() / "stderr.txt";

    // The simulated desktop's own report, logged when the client session ended.
    ::testing::AssertionResult sessionEndedClean() const {
        const std::string errors = readFile(errorFile);
        std::smatch match;
        const std::regex report(
            R"(client session ended: (\d+) of (\d+) displays calibrated, (\d+) windows remain)");
        if (!std::regex_search(errors, match, report)) {
            return ::testing::AssertionFailure() << "no session report in:\n" << errors;
        }
        if (match[1] != match[2] || match[2] == "0" || match[3] != "0") {
            return ::testing::AssertionFailure() << match[0];
        }
        return ::testing::AssertionSuccess();
    }

    static void startBusy(ProgramRun& program) {
        ASSERT_TRUE(program.send("plug One\nplug Two serial=2\nplug Three serial=3\n"
                                 "press f1\npress f1\nlaunch org.justgetflux.flux\ndisplays\n"));
        ASSERT_TRUE(program.waitForOutput("Three"));
    }

    // Feeds busy lines until the program stops reading; returns the feeding thread.
    static std::thread keepBusy(ProgramRun& program, std::atomic<bool>& stop) {
        return std::thread([&program, &stop] {
            for (int round = 1; !stop && program.send(busyLines(round)); ++round) {
            }
        });
    }
};

using TerminationStress = Termination;

// A termination signal at any moment: the session ends on the main loop, every display gets
// its calibration back, no window remains, and the program then dies of the signal.
TEST_F(TerminationStress, SignalsAtRandomMomentsLeaveNothingDimmed) {
    std::mt19937 random(std::random_device{}());
    for (int run = 0; run < runs(); ++run) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            ProgramRun program(errorFile.string());
            startBusy(program);
            std::atomic<bool> stop{false};
            auto feeder = keepBusy(program, stop);
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution(0, 300'000)(random)));
            program.signal(signal);
            const int status = program.wait();
            stop = true;
            program.closeOutput();
            feeder.join();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                << "signal " << signal << ", status " << status << "\n"
                << readFile(errorFile);
            ASSERT_TRUE(sessionEndedClean()) << "signal " << signal << ", run " << run;
        }
    }
}

// `noctavo | head -c 10`: the reader goes away; the program ends its session all the same.
TEST_F(Termination, AClosedOutputEndsTheSessionCleanly) {
    ProgramRun program(errorFile.string());
    startBusy(program);
    program.closeOutput();
    std::atomic<bool> stop{false};
    auto feeder = keepBusy(program, stop);
    const int status = program.wait();
    stop = true;
    feeder.join();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    EXPECT_TRUE(sessionEndedClean());
}

// Nobody reads the program's output, though the reader keeps the pipe open: the pipe, one page
// small and empty, is full to its last byte with `help`'s answer (longer than a page) half
// written, and the end waits neither for that answer nor for the lines it logs itself when
// standard error goes the same way (`2>&1`). SIGTERM ends the program, every display restored.
TEST_F(Termination, ASignalEndsTheProgramWhoseOutputNobodyReads) {
    using namespace std::chrono_literals;
    for (const bool errorsWithIt : {false, true}) {
        ProgramRun program(errorsWithIt ? "" : errorFile.string());
        program.shrinkOutput();
        ASSERT_TRUE(program.send("plug One\npress f1 shift\ndisplays\n"));
        ASSERT_TRUE(program.waitForOutput("One: ", 20s));
        ASSERT_NE(program.output().find("dimmed"), std::string::npos) << program.output();
        ASSERT_TRUE(program.send("help\nhelp\n"));
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!program.outputFull() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(program.outputFull()) << "the output never filled, 2>&1: " << errorsWithIt;
        program.signal(SIGTERM);
        const auto status = program.waitWithin(20s);
        ASSERT_TRUE(status) << "still running 20 s after SIGTERM, 2>&1: " << errorsWithIt;
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
        if (!errorsWithIt) {
            EXPECT_TRUE(sessionEndedClean());
        }
    }
}

// A setting written just before the end is on disk afterwards, whether the program quits or
// is stopped by a signal well inside the background writer's delay.
TEST_F(Termination, PendingSettingsAreSavedOnQuitAndOnSignals) {
    const auto folder = UserDefaults::configurationFolder() / "termination";
    for (int signal : {0, SIGTERM, SIGINT}) {
        fs::remove_all(folder);
        fs::create_directory(folder);
        ProgramRun program(errorFile.string(), nullptr, folder.string());
        ASSERT_TRUE(program.send("plug One\ndefault marker " + std::to_string(100 + signal) + "\n" +
                                 (signal ? "displays\n" : "quit\n")));
        if (signal) {
            ASSERT_TRUE(program.waitForOutput("One"));
            program.signal(signal);
        }
        program.wait();
        UserDefaults store("com.noctavo.app", folder);
        EXPECT_EQ(store.object("marker"), PlistValue(100 + signal)) << "signal " << signal;
        EXPECT_TRUE(sessionEndedClean()) << "signal " << signal;
    }
    fs::remove_all(folder);
}

} // namespace
