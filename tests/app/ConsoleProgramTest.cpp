#include "ProgramRun.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace {

class ConsoleProgram : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(errorFile); }

    std::filesystem::path errorFile =
        platform::defaults::UserDefaults::configurationFolder() / "stderr.txt";

    // Runs the whole script through the program; its standard output.
    std::string run(const std::string& script, const char* argument = nullptr) {
        return runScriptToEnd(errorFile, script, argument);
    }
    std::string errors() const {
        std::stringstream text;
        text << std::ifstream(errorFile).rdbuf();
        return text.str();
    }
};

// A script piped in gets only the program's answers on standard output: no greeting, no
// prompt, no log line; the desktop starts with its built-in display.
TEST_F(ConsoleProgram, APipedScriptGetsOnlyTheProgramsOwnOutput) {
    const auto output = run("displays\nlog debug\nplug LG serial=5\nbogus\nquit\n");
    const std::regex expected(
        R"(\d+ Built-in Retina Display \(built-in\): x=0 y=0 width=1512 height=982, calibrated
display \d+
unknown command: bogus \(try help\)
)");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
    EXPECT_NE(errors().find("client session ended"), std::string::npos) << errors();
}

// Status tells which displays cannot be dimmed, instead of a level that does nothing; a
// display whose gamma table cannot be read is dimmed through its overlay.
TEST_F(ConsoleProgram, StatusTellsWhatCannotBeDimmed) {
    const auto output = run("plug LG serial=5\nplug Dummy_4K\nplug Old unreadable\nwait 500\n"
                            "status\nquit\n",
                            "--empty");
    const std::regex expected(R"(display (\d+)
display (\d+)
display (\d+)
master 1\.0000
\1 LG: 1\.0000 gamma
\2 Dummy 4K: cannot be dimmed \(is a dummy\)
\3 Old: 1\.0000 overlay
)");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

// A display whose gamma table cannot be read moves with its row's slider, and status tells the
// same level and way of dimming as the row.
TEST_F(ConsoleProgram, AnUnreadableDisplaysRowAndStatusAgree) {
    ProgramRun program(errorFile.string(), "--empty");
    ASSERT_TRUE(program.send("plug Old unreadable\n"));
    ASSERT_TRUE(program.waitForOutput("\n"));
    const std::string id = program.output().substr(8, program.output().size() - 9);
    ASSERT_TRUE(
        program.send("wait 1200\ndrag slider-" + id + " 0.5\nwait 300\nstate\nstatus\nquit\n"));
    program.waitForOutput("the end of the output, which never appears in it");
    program.wait();
    std::istringstream lines(program.output());
    std::string line;
    std::getline(lines, line); // display ID
    ASSERT_TRUE(std::getline(lines, line)) << program.output();
    const auto row = nlohmann::json::parse(line)["rows"].at(0);
    EXPECT_TRUE(row["enabled"]) << line;
    EXPECT_TRUE(row["reason"].is_null()) << line;
    const float slider = row["slider"].get<float>();
    EXPECT_NEAR(slider, 0.5f, 0.05f) << line;
    const std::regex status("master 1\\.0000\n" + id + R"( Old: (0\.\d{4}) overlay
)");
    std::smatch level;
    const std::string rest(std::istreambuf_iterator<char>(lines), {});
    ASSERT_TRUE(std::regex_match(rest, level, status)) << rest;
    EXPECT_NEAR(std::stof(level[1]), slider, 0.00005f) << rest;
}

// The line after a sleep sees the displays as the wake left them: rebuilt, with their levels
// given back, not the fresh displays before their levels return.
TEST_F(ConsoleProgram, TheLineAfterASleepSeesTheLevelsRestored) {
    const auto output = run("plug LG serial=5\nwait 300\npointer 100 100\npress f1\n"
                            "wait 300\nsleep 1\nstatus\nquit\n",
                            "--empty");
    const std::regex expected(R"(display (\d+)
master 1\.0000
\1 LG: 0\.9375 gamma
)");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

} // namespace

namespace {

// On the real clock: with adaptation on, a white window over the screen dims the display.
TEST_F(ConsoleProgram, AWhiteWindowDimsTheDisplayWhileAdaptationIsOn) {
    const auto output = run("default adaptLuminance true\nwait 1500\n"
                            "open-window white width=1512 height=982\nwait 2500\nstatus\nquit\n");
    const std::regex expected(R"(window 1
master 1\.0000
\d+ Built-in Display: 0\.\d+ gamma
)");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
    EXPECT_NE(errors().find("Luma Brightness for <Display Built-in Display: "), std::string::npos)
        << errors();
}

} // namespace

namespace {

// Log lines start from the default level: an info line shows only once `log info` asks for it.
TEST_F(ConsoleProgram, InfoLinesShowOnlyWhenAskedFor) {
    run("launch org.justgetflux.flux\nwait 1500\nterminate 50000\nwait 1500\n"
        "log info\nlaunch org.justgetflux.flux\nwait 1500\nterminate 50001\nwait 1500\nquit\n");
    const auto text = errors();
    const auto first = text.find("Flux quit, re-enabling Gamma");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("Flux quit, re-enabling Gamma", first + 1), std::string::npos) << text;
    const auto detected = text.find("Flux detected, disabling Gamma");
    const auto secondDetected = text.find("Flux detected, disabling Gamma", detected + 1);
    ASSERT_NE(secondDetected, std::string::npos) << "errors show at the default level: " << text;
    EXPECT_GT(first, secondDetected) << "the info line is the one after `log info`: " << text;
}

} // namespace

namespace {

// Each wheel click over a hovered slider moves it a hundredth, however many a line turns.
TEST_F(ConsoleProgram, EveryWheelClickMovesTheHoveredSlider) {
    const auto output = run("wait 1500\nhover slider-43833\nscroll -3\nstatus\nscroll -30\n"
                            "status\nscroll 10\nstatus\nquit\n");
    const std::regex expected(R"(master 1\.0000
\d+ Built-in Display: 0\.9700 gamma
master 1\.0000
\d+ Built-in Display: 0\.6700 gamma
master 1\.0000
\d+ Built-in Display: 0\.7700 gamma
)");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

} // namespace

namespace {

// A help button's address shows in the log at the default level, since no browser opens.
TEST_F(ConsoleProgram, AHelpButtonLogsTheAddressItWouldOpen) {
    run("wait 1500\nclick settings\nclick help-black\nquit\n");
    EXPECT_NE(errors().find("open URL https://"), std::string::npos) << errors();
}

} // namespace

namespace {

// Plugging a display hides the panel; the line after `plug` sees that done, so a panel opened
// then stays open.
TEST_F(ConsoleProgram, APanelOpenedRightAfterAPlugStaysOpen) {
    const auto output = run("plug LG serial=3\nclick statusitem\nwait 300\nstate\nunplug 43833\n"
                            "click statusitem\nwait 300\nstate\nquit\n");
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("display ", 0), 0u) << output;
    for (const size_t rows : {3u, 1u}) {
        ASSERT_TRUE(std::getline(lines, line)) << output;
        const auto state = nlohmann::json::parse(line);
        EXPECT_TRUE(state["panel"]["shown"]) << line;
        EXPECT_EQ(state["rows"].size(), rows) << line;
    }
}

} // namespace

namespace {

// With no display there is no menu bar: the icon cannot be clicked, and the console says so.
TEST_F(ConsoleProgram, TheIconIsNotOnScreenWithoutADisplay) {
    const auto output = run("click statusitem\nplug LG\nclick statusitem\nquit\n", "--empty");
    const std::regex expected(R"(click: nothing named statusitem is on screen
display \d+
)");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

} // namespace

namespace {

using namespace std::chrono_literals;

// A picture's path that is not a regular file, here a FIFO that no one writes to or reads
// from, is refused at once by each command that takes one, and never waited on.
TEST_F(ConsoleProgram, AFifoGivenForAPictureIsRefusedAtOnce) {
    const auto folder = errorFile.parent_path() / "fifo";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::mkfifo((folder / "x.png").c_str(), 0600), 0);
    struct Case {
        const char* line;
        const char* answer;
    };
    for (const auto& c : {
             Case{"open-window x.png", "open-window: CONTENT is not a regular file (got x.png)\n"},
             Case{"wallpaper 43833 x.png",
                  "wallpaper: CONTENT is not a regular file (got x.png)\n"},
             Case{"picture x.png", "picture: FILE is not a regular file (got x.png)\n"},
             Case{"gallery x.png", "gallery: WHAT is not a regular file (got x.png)\n"},
         }) {
        ProgramRun program(errorFile.string(), nullptr, folder.string());
        EXPECT_TRUE(program.send(std::string(c.line) + "\n"));
        EXPECT_TRUE(program.waitForOutput("\n", 20s)) << c.line << ": no answer in 20 s";
        EXPECT_EQ(program.output(), c.answer);
    }
    std::filesystem::remove_all(folder);
}

// A line typed or pasted at a terminal gets the answer the same line gets piped in, however
// long it is. (The terminal passes at most 4095 bytes of a line and drops the rest.)
TEST_F(ConsoleProgram, ALongLineGetsTheSameAnswerTypedAsPiped) {
    struct Case {
        size_t length;
        std::string answer;
    };
    const std::string refused = "line refused: longer than 4094 bytes\n";
    for (const auto& c :
         {Case{4094, "close-window: no window 9\n"}, Case{4095, refused}, Case{5000, refused}}) {
        // The window's number at the far end, which a line cut short loses.
        const std::string line = "close-window" + std::string(c.length - 14, ' ') + " 9\n";
        EXPECT_EQ(run(line + "quit\n"), c.answer) << "piped, " << c.length << " bytes";
        ProgramRun typed(errorFile.string(), nullptr, "", "", ProgramInput::terminal);
        ASSERT_TRUE(typed.send(line));
        EXPECT_TRUE(typed.waitForOutput("> " + c.answer, 20s))
            << "typed, " << c.length << " bytes: " << typed.output();
    }
}

} // namespace
