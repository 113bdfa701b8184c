#include "ScriptedConsole.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/input/EventMonitors.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/StepHook.hpp"
#include "platform/runtime/Termination.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"
#include "tests/support/Gate.hpp"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using platform::runtime::StepHook;
using platform::runtime::Termination;
using platform::sim::ConsoleStep;
namespace input = platform::input;

namespace {

constexpr uint16_t kF1 = 122;
constexpr uint64_t kShift = input::modifier::shift;

// Records whether Shift was down at each F1 press that another application's global monitors
// see, and answers `probe` with the virtual time in ms and the modifier flags held then.
class ConsoleScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        monitor =
            input::EventMonitors::shared().addGlobalMonitor(input::eventMask::any, [this](auto& e) {
                if (e.type == input::EventType::keyDown && e.keyCode == kF1)
                    f1Shift.push_back(e.modifierFlags & kShift);
            });
        scripted.console.addCommand("probe", "probe: the time and the modifiers",
                                    [](const platform::sim::Console::Arguments&) {
                                        auto& keyboard = platform::sim::SimulatedKeyboard::shared();
                                        const auto ms = MainExecutor::shared().now() / 1'000'000;
                                        return std::to_string(ms) + " " +
                                               std::to_string(keyboard.modifierFlags());
                                    });
        startMs = MainExecutor::shared().now() / 1'000'000;
    }
    void TearDown() override { input::EventMonitors::shared().removeMonitor(monitor); }

    // The probes' answers as (ms since the start, flags).
    std::vector<std::pair<uint64_t, uint64_t>> probes(const std::string& output) const {
        std::istringstream lines(output);
        std::vector<std::pair<uint64_t, uint64_t>> result;
        for (uint64_t ms, flags; lines >> ms >> flags;)
            result.emplace_back(ms - startMs, flags);
        return result;
    }

    ScriptedConsole scripted;
    input::MonitorToken monitor;
    std::vector<uint64_t> f1Shift;
    uint64_t startMs = 0;
};

struct StickyCase {
    const char* script;
    std::vector<uint64_t> shiftAtEachF1;
};

void PrintTo(const StickyCase& sticky, std::ostream* os) {
    *os << sticky.script;
}

class ModifiersDoNotStick : public ConsoleScriptTest,
                            public ::testing::WithParamInterface<StickyCase> {};

TEST_P(ModifiersDoNotStick, EachPressHasOnlyItsOwnModifiers) {
    const auto output = scripted.run(GetParam().script);
    EXPECT_EQ(output, "");
    EXPECT_EQ(f1Shift, GetParam().shiftAtEachF1);
    EXPECT_EQ(platform::sim::SimulatedKeyboard::shared().modifierFlags(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ModifiersDoNotStick,
    ::testing::Values(StickyCase{"press f1 shift\npress f1\n", {kShift, 0}},
                      StickyCase{"press f1 shift hold=100\npress f1\n", {kShift, 0}},
                      StickyCase{"press f1\npress F1 shift\npress f1\n", {0, kShift, 0}}));

TEST_F(ConsoleScriptTest, TimedLinesFinishBeforeTheNextLine) {
    const auto output =
        scripted.run("probe\npress f1 shift hold=600\nprobe\nwait 250\nprobe\nwait 0\nprobe\n");
    const auto seen = probes(output);
    ASSERT_EQ(seen.size(), 4u) << output;
    // The script's time passes only while a line's work is unfinished: each timed line takes
    // its time and no more, however late the next line is read.
    EXPECT_EQ(seen[1].first - seen[0].first, 600u) << "the hold took its time";
    EXPECT_EQ(seen[1].second, 0u) << "and let go of Shift";
    EXPECT_EQ(seen[2].first - seen[1].first, 250u);
    EXPECT_EQ(seen[3].first, seen[2].first);
}

// The machine sleeps: wall time moves by the sleep's length, uptime does not, and the wake
// comes before the next line.
TEST_F(ConsoleScriptTest, SleepWakesBeforeTheNextLine) {
    auto& workspace = platform::appkit::Workspace::shared();
    const auto& clock = MainExecutor::shared().clock();
    std::vector<std::string> heard;
    auto observer = workspace.notificationCenter().addObserver(
        platform::appkit::Workspace::didWakeNotification, nullptr,
        [&heard](const auto&) { heard.push_back("woke"); });
    const auto gap = [&clock] {
        return clock.wallNanos() - static_cast<int64_t>(clock.uptimeNanos());
    };
    const auto before = gap();
    scripted.console.addCommand("heard", "heard: what was heard so far",
                                [&heard](const platform::sim::Console::Arguments&) {
                                    return std::to_string(heard.size());
                                });
    EXPECT_EQ(scripted.run("sleep 3\nheard\n"), "1\n");
    EXPECT_GE(gap() - before, 3'000'000'000);
    EXPECT_LT(gap() - before, 3'100'000'000);
}

// A timed line that refuses its arguments must not leave the script waiting for work that
// never began: the refusal is printed and the next line runs.
TEST_F(ConsoleScriptTest, ARefusedTimedLineLetsTheNextLineRun) {
    const std::vector<std::string> refused = {
        "sleep abc",           "sleep -1", "wait x", "press f1 hold=x", "scroll x swipe",
        "scroll 1 dx=x swipe", "later 11"};
    for (const auto& line : refused) {
        ScriptedConsole each;
        each.console.addCommand("probe", "probe: answers", [](const auto&) { return "ran"; });
        each.console.addCommand("later", "later N: asks to finish later, then reads N",
                                [](const platform::sim::Console::Arguments& a) {
                                    auto done = a.finishLater();
                                    a.integer("N", 0, 10);
                                    done();
                                    return std::string();
                                });
        const auto output = each.run(line + "\nprobe\n");
        EXPECT_NE(output.find(line.substr(0, line.find(' ')) + ": "), std::string::npos) << output;
        EXPECT_NE(output.find("ran\n"), std::string::npos) << line << " left: " << output;
    }
}

TEST_F(ConsoleScriptTest, QuitEndsTheScriptAndTheEndOfInputToo) {
    EXPECT_EQ(probes(scripted.run("probe\nquit\nprobe\n")).size(), 1u);
    ScriptedConsole unterminated;
    EXPECT_EQ(unterminated.run("help"), unterminated.console.run("help"))
        << "a last line without a line end still runs";
}

TEST_F(ConsoleScriptTest, AVeryLongLineIsRefusedAndTheNextOneRuns) {
    const std::string script = "plug " + std::string(1'000'000, 'a') + "\r\nprobe\r\n";
    const auto output = scripted.run(script);
    EXPECT_EQ(output.substr(0, output.find('\n')), "line refused: longer than 4094 bytes");
    EXPECT_EQ(probes(output.substr(output.find('\n'))).size(), 1u);
    EXPECT_TRUE(platform::sim::SimulatedDesktop::shared().displayServices().displays().empty());
}

TEST_F(ConsoleScriptTest, TheLongestLineIs4094BytesWhateverItsEnding) {
    const std::string longest = "#" + std::string(4093, 'x');
    const auto output = scripted.run(longest + "\r\n" + longest + "\n" + longest + "x\r\n" +
                                     longest + "x\nprobe\n");
    EXPECT_EQ(output.substr(0, output.rfind("line refused")),
              "line refused: longer than 4094 bytes\n");
    EXPECT_EQ(probes(output.substr(output.rfind('\n', output.size() - 2))).size(), 1u);
}

TEST_F(ConsoleScriptTest, APromptOnlyForAPersonAtATerminal) {
    EXPECT_EQ(scripted.run("probe\n").find('>'), std::string::npos);
    ScriptedConsole atTerminal;
    atTerminal.console.setIntroduction("Hello.");
    atTerminal.console.setInteractive(true);
    EXPECT_EQ(atTerminal.run("wait 0\nwait 0\n"), "Hello.\n> > > \n");
}

// The process's end comes on the main loop right after a command (a signal taken while it
// ran), and the reading thread gets to the command's answer only once the end has said all
// it says: the answer comes first all the same, though what the end says was set up before
// the console (as the desktop's closing line is), and no prompt follows the end's last line.
TEST(ConsoleDeathTest, TheEndAfterACommandWritesItsAnswerFirstAndNoPromptAfter) {
    EXPECT_EXIT(
        {
            testsupport::Gate endSaidAll;
            testsupport::Gate readingDone;
            Termination::onEnd([&] {
                std::fputs("closing line\n", stderr);
                endSaidAll.open();
                readingDone.pass();
            });
            std::istringstream in("last\n");
            platform::sim::Console console(in, std::cerr);
            console.setInteractive(true);
            console.addCommand("last", "last: the end follows", [](const auto&) {
                MainExecutor::shared().post([] {
                    Termination::runEndHooks();
                    std::_Exit(0);
                });
                return std::string("answered");
            });
            const StepHook<ConsoleStep> hook([&](ConsoleStep) {
                endSaidAll.pass();
                return 0;
            });
            console.start([&] { readingDone.open(); });
            ExecutorDriver::shared().runUntil([] { return false; }, std::chrono::seconds(20));
        },
        ::testing::ExitedWithCode(0), "^> answered\nclosing line\n$");
}

} // namespace
