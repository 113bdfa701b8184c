/*
 * Drives the text console one line at a time through run, which returns what the line answers, and
 * checks both the answers and the desktop state the commands leave. Each refused line names its
 * command and the faulty argument, shortens and escapes what it echoes back, and leaves displays,
 * defaults and applications untouched. The fixture builds the console on string streams inside a
 * desktop scope. Commands cover displays (plug, unplug, displays, pointer, picture), applications
 * (launch, terminate), preferences (default, global) and logging. Commands added through
 * addCommand are parsed from their usage text and listed by help.
 */
#include "platform/sim/Console.hpp"

#include "platform/defaults/UserDefaults.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/ConsoleError.hpp"
#include "platform/sim/ConsoleText.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using platform::sim::Console;
using platform::sim::SimulatedDesktop;

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    // A plug or unplug finishes its line once the displays settled, a little later.
    void TearDown() override {
        // The displays' announcements must be out before time is advanced, so that the delayed
        // finish of a plug or unplug runs inside this test and its scope.
        SimulatedDesktop::shared().displayServices().awaitAnnouncements();
        platform::runtime::ExecutorDriver::shared().advance(std::chrono::seconds(1));
    }

    const testsupport::DesktopScope scope;
    std::istringstream in;
    std::ostringstream out;
    // in and out are declared before console, so they exist when it is built on them and are
    // destroyed only after it.
    Console console{in, out};
};

TEST_F(ConsoleTest, PlugsAndUnplugsDisplays) {
    // Underscores in NAME stand for spaces, as the stored name "Studio Display" shows.
    const auto plugged =
        console.run("plug Studio_Display vendor=0x610 serial=7 width=2560 height=1440");
    ASSERT_TRUE(plugged.starts_with("display ")) << plugged;
    // "display " is 8 characters, so the id starts at offset 8, and stoul stops at the trailing
    // newline.
    const auto id = static_cast<uint32_t>(std::stoul(plugged.substr(8)));
    auto spec = SimulatedDesktop::shared().displayServices().display(id);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->name, "Studio Display");
    EXPECT_EQ(spec->vendor, 0x610u);
    EXPECT_EQ(spec->serial, 7u);
    EXPECT_EQ(spec->size.width, 2560);
    // A successful unplug answers nothing; the same id a second time is refused because that
    // display is gone.
    EXPECT_EQ(console.run("unplug " + std::to_string(id)), "");
    EXPECT_EQ(console.run("unplug " + std::to_string(id)),
              "unplug: no display " + std::to_string(id) + "\n");
}

// answer is written without its line end; the test appends "\n".
struct Refusal {
    const char* line;
    const char* answer;
};

// Prints the line through printable so that test names show control bytes escaped, as with the ESC
// case below.
void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << platform::sim::printable(refusal.line);
}

class ConsoleRefuses : public ConsoleTest, public ::testing::WithParamInterface<Refusal> {};

// Every refusal names the command and the argument, and leaves the desktop as it was.
TEST_P(ConsoleRefuses, WhatACommandCannotMean) {
    EXPECT_EQ(console.run(GetParam().line), std::string(GetParam().answer) + "\n");
    // Even the refused plug lines must leave the desktop with no displays.
    EXPECT_TRUE(SimulatedDesktop::shared().displayServices().displays().empty());
}

// Refusal cases: inf is refused though it parses as a number; 0.5 and 1e30 are refused as not
// whole; "0x" has no digits; 0x1FFFFFFFF needs more than 32 bits; -3 is below the ID range;
// mirrors=5 names no plugged display on an empty desktop.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleRefuses,
    ::testing::Values(
        Refusal{"frobnicate", "unknown command: frobnicate (try help)"},
        Refusal{"fro\x1b[2Jb", "unknown command: fro\\x1B[2Jb (try help)"},
        Refusal{"pointer 10", "pointer: needs Y (usage: pointer X Y)"},
        Refusal{"pointer 10 north", "pointer: Y must be a number from -1e+06 to 1e+06 (got north)"},
        Refusal{"pointer 10 inf", "pointer: Y must be a number from -1e+06 to 1e+06 (got inf)"},
        Refusal{"pointer 1 2 3", "pointer: unexpected argument 3 (usage: pointer X Y)"},
        Refusal{"press nosuchkey", "press: KEY is not a key name (a to z, 0 to 9, f1 to f20, "
                                   "return, space, ...) (got nosuchkey)"},
        Refusal{"press f1 hold=1e30",
                "press: hold must be a whole number from 0 to 86400000 (got 1e30)"},
        Refusal{"press f1 hold=1 hold=2",
                "press: hold is given twice (usage: press KEY [shift] [control] [hold=MS])"},
        Refusal{"press f1 alt", "press: unexpected argument alt (usage: press KEY [shift] "
                                "[control] [hold=MS])"},
        Refusal{"unplug -3", "unplug: ID must be a whole number from 0 to 4294967295 (got -3)"},
        Refusal{"terminate 3e9", "terminate: PID must be a whole number from 0 to 2147483647 "
                                 "(got 3e9)"},
        Refusal{"sleep -1", "sleep: SECONDS must be a whole number from 0 to 86400 (got -1)"},
        Refusal{"wait", "wait: needs MS (usage: wait MS)"},
        Refusal{"wait 5 6", "wait: unexpected argument 6 (usage: wait MS)"},
        Refusal{"wait 0.5", "wait: MS must be a whole number from 0 to 86400000 (got 0.5)"},
        Refusal{"plug LG widht=5", "plug: unknown option widht=5 (usage: plug NAME [vendor=N] "
                                   "[model=N] [serial=N] [width=W] [height=H] [builtin] "
                                   "[unreadable] [mirrors=ID])"},
        Refusal{"plug LG width=-5", "plug: width must be a whole number from 1 to 16384 (got -5)"},
        Refusal{"plug LG width=0", "plug: width must be a whole number from 1 to 16384 (got 0)"},
        Refusal{"plug LG height=1e9",
                "plug: height must be a whole number from 1 to 16384 (got 1e9)"},
        Refusal{"plug LG vendor=0x", "plug: vendor must be a whole number from 0 to 4294967295 "
                                     "(got 0x)"},
        Refusal{"plug LG vendor=0x1FFFFFFFF", "plug: vendor must be a whole number from 0 to "
                                              "4294967295 (got 0x1FFFFFFFF)"},
        Refusal{"log chatty", "log: LEVEL must be debug, info, default, error or fault "
                              "(got chatty)"},
        Refusal{"picture desk.png scale=0", "picture: scale must be a number from 0.1 to 4 "
                                            "(got 0)"},
        Refusal{"picture desk.png", "picture: no display is plugged"},
        Refusal{"picture desk.txt", "picture: FILE must be a file name ending in .png "
                                    "(got desk.txt)"},
        Refusal{"picture .png", "picture: FILE must be a file name ending in .png (got .png)"},
        Refusal{"scroll 1 swipe swipe", "scroll: swipe is given twice (usage: scroll DY [dx=DX] "
                                        "[swipe] [inverted])"},
        Refusal{"plug LG mirrors=5", "plug: mirrors is not a plugged display (got 5)"}));

// `displays` gives frames in the pointer's coordinates: a point inside a listed frame is on
// that display.
TEST_F(ConsoleTest, DisplaysListFramesInThePointersCoordinates) {
    EXPECT_EQ(console.run("displays"), "no displays\n") << "an empty desktop says so";
    const auto first = console.run("plug LG serial=1 width=1000 height=800");
    const auto second = console.run("plug Dell serial=2 width=1000 height=600");
    // Drops the 8-character "display " prefix and the trailing newline, hence size minus 9.
    const auto id = [](const std::string& plugged) {
        return plugged.substr(8, plugged.size() - 9);
    };
    // The second display sits at x=1000 and y=200 because 800 - 600 = 200, so both frames end at
    // y=800.
    EXPECT_EQ(console.run("displays"),
              id(first) + " LG: x=0 y=0 width=1000 height=800, calibrated\n" + id(second) +
                  " Dell: x=1000 y=200 width=1000 height=600, calibrated\n");
    // (1999, 799) is the last pixel of the second frame, which spans x 1000 to 1999 and y 200 to
    // 799.
    EXPECT_EQ(console.run("pointer 1999 799"), "");
    EXPECT_EQ(SimulatedDesktop::shared().displayServices().screenUnderPointer(),
              std::stoul(id(second)));
    // (1500, 199) lies one row above the second frame and right of the first, so it is on no
    // screen and the pointer command says so.
    EXPECT_EQ(console.run("pointer 1500 199"),
              "pointer: on no screen now (displays lists where the screens are)\n");
    // With no size given, the mirror reports the frame of the display it mirrors: x=0 y=0
    // width=1000 height=800.
    EXPECT_EQ(console.run("plug Mirror serial=3 mirrors=" + id(first)).substr(0, 8), "display ");
    EXPECT_NE(console.run("displays")
                  .find(" Mirror: x=0 y=0 width=1000 height=800, mirrors " + id(first) +
                        ", calibrated\n"),
              std::string::npos);
}

// Sixty-four plugs with distinct serials fill the desktop, and their answers are not checked; the
// 65th plug is refused.
TEST_F(ConsoleTest, PlugTellsTheDesktopsLimits) {
    for (int serial = 1; serial <= 64; ++serial) {
        console.run("plug D serial=" + std::to_string(serial) + " width=10 height=10");
    }
    EXPECT_EQ(console.run("plug D serial=65"), "plug: the desktop takes at most 64 displays\n");
}

// A picture goes where the user started the program and says so with the full path; a size
// the picture cannot have is told apart from a path that cannot be written.
TEST_F(ConsoleTest, PictureWritesRelativeToTheStartingFolder) {
    // The working directory moves into this folder so that relative picture names resolve there;
    // it is restored at the end.
    const std::filesystem::path folder = std::getenv("NOCTAVO_CONFIG_DIR");
    const auto started = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    console.run("plug LG width=64 height=48");
    EXPECT_EQ(console.run("picture desk.png"), "wrote " + (folder / "desk.png").string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "desk.png"));
    // A missing subfolder is refused, and the answer names its absolute path.
    EXPECT_EQ(console.run("picture nowhere/desk.png"),
              "picture: no folder " + (folder / "nowhere").string() + "\n");
    // These two sit beside the 64-pixel-wide first display: 64 + 16384 + 16384 = 32832 pixels
    // wide, over the 32767 per side, so nothing is written, as checked below.
    console.run("plug Wide serial=2 width=16384 height=16384");
    console.run("plug Wider serial=3 width=16384 height=16384");
    EXPECT_EQ(console.run("picture big.png"),
              "picture: the picture would be 32832x16384 pixels, more than 32767 a side or "
              "67108864 in all: try a smaller scale\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "big.png"));
    // EXPECT failures do not abort the test, so this cleanup and the directory restore always run.
    std::filesystem::remove(folder / "desk.png");
    std::filesystem::current_path(started);
}

TEST_F(ConsoleTest, ControlBytesAreRefusedAndNeverEchoed) {
    // The explicit length of 9 keeps the embedded NUL: "press f" is 7 bytes, then the NUL, then
    // "1".
    const std::string withNul("press f\0"
                              "1",
                              9);
    EXPECT_EQ(console.run(withNul),
              "press: f\\x001 holds a control character or is not UTF-8 (usage: press KEY "
              "[shift] [control] [hold=MS])\n");
    // The literal is split so that "31m" is not read as more hex digits of the \x9b escape; a lone
    // 0x9B byte is not valid UTF-8.
    EXPECT_EQ(
        console.run("launch \x9b"
                    "31m"),
        "launch: \\x9B31m holds a control character or is not UTF-8 (usage: launch BUNDLE-ID)\n");
    // These two bytes are valid UTF-8 but encode a control, and the line is still refused.
    EXPECT_EQ(console.run("launch a\xc2\x9b"
                          "b"),
              "launch: a\\xC2\\x9Bb holds a control character or is not UTF-8 (usage: launch "
              "BUNDLE-ID)\n")
        << "a C1 control written in UTF-8";
    EXPECT_EQ(console.run("default bad \xff"), "default: \\xFF holds a control character or is "
                                               "not UTF-8 (usage: default KEY VALUE)\n");
    // The refused default wrote nothing: the key "bad" is still absent.
    EXPECT_EQ(platform::defaults::UserDefaults::standard().object("bad"), std::nullopt);
    // A UTF-8 é in a bundle id is accepted; the launched app is terminated again to clean up.
    const auto launched = console.run("launch org.example.Caf\xc3\xa9");
    EXPECT_TRUE(launched.starts_with("pid ")) << "UTF-8 is text";
    console.run("terminate " + launched.substr(4));
    // Blank lines and whole-line comments answer nothing.
    EXPECT_EQ(console.run("   "), "");
    EXPECT_EQ(console.run("# a comment"), "");
}

// A # standing alone ends the command, so lines copied with their comments still run; a
// colour such as #202020 stays an argument.
TEST_F(ConsoleTest, ACommentMayFollowACommand) {
    const auto first = console.run("launch org.example.app    # starts it");
    ASSERT_TRUE(first.starts_with("pid ")) << first;
    const auto pid = std::stoi(first.substr(4));
    EXPECT_EQ(console.run("wait 0 # no time at all"), "");
    // "#202020" is not a standalone #, so it is the bundle id; its pid is one more than the
    // previous launch.
    EXPECT_EQ(console.run("launch #202020"), "pid " + std::to_string(pid + 1) + "\n");
    console.run("terminate " + std::to_string(pid));
    console.run("terminate " + std::to_string(pid + 1));
    // The comment removes the only argument, so the required BUNDLE-ID is missing.
    EXPECT_EQ(console.run("launch # nothing"),
              "launch: needs BUNDLE-ID (usage: launch BUNDLE-ID)\n");
}

TEST_F(ConsoleTest, NamesAreCapped) {
    // 129 bytes is one over the 128-byte cap; the echo shows the first 64 bytes followed by "...".
    const std::string name(129, 'n');
    EXPECT_EQ(console.run("plug " + name),
              "plug: NAME is longer than 128 bytes (got " + std::string(64, 'n') + "...)\n");
    EXPECT_EQ(console.run("launch " + name).substr(0, 44),
              "launch: BUNDLE-ID is longer than 128 bytes (");
    // At exactly 128 bytes the name is accepted.
    EXPECT_TRUE(console.run("plug " + name.substr(1)).starts_with("display "));
}

// Whatever the console refuses, it shows back at most 64 bytes of it, never half a character.
TEST_F(ConsoleTest, ARefusedArgumentIsShownShortened) {
    const std::string x(100, 'x');
    // "a" plus 40 two-byte é is 81 bytes. The first 64 bytes would end in the middle of an é, so
    // the echo keeps "a" plus 31 é, 63 bytes, before the "...".
    std::string accented = "a";
    for (int i = 0; i < 40; ++i) {
        accented += "\xc3\xa9"; // é, two bytes
    }
    std::string accentedShown = "a";
    for (int i = 0; i < 31; ++i) {
        accentedShown += "\xc3\xa9";
    }
    struct Case {
        std::string line;
        std::string answer;
    } cases[] = {
        {x, "unknown command: " + x.substr(0, 64) + "... (try help)"},
        {"pointer 1 2 " + x,
         "pointer: unexpected argument " + x.substr(0, 64) + "... (usage: pointer X Y)"},
        {"pointer 1 2 " + x + "=1",
         "pointer: unknown option " + x.substr(0, 64) + "... (usage: pointer X Y)"},
        {"pointer 1 " + x,
         "pointer: Y must be a number from -1e+06 to 1e+06 (got " + x.substr(0, 64) + "...)"},
        {"pointer 1 " + accented,
         "pointer: Y must be a number from -1e+06 to 1e+06 (got " + accentedShown + "...)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(console.run(c.line), c.answer + "\n");
    }
}

TEST_F(ConsoleTest, UpperLayersAddCommandsThatHelpLists) {
    std::vector<std::string> seen;
    console.addCommand("tap", "tap CONTROL [times=N] [double]: taps a control",
                       [&seen](const Console::Arguments& args) {
                           // integerOr takes a default of 1 and an allowed range of 1 to 9; flag
                           // is true only when the bare word is present.
                           seen.push_back(args.text("CONTROL") + " " +
                                          std::to_string(args.integerOr("times", 1, 1, 9)) +
                                          (args.flag("double") ? " double" : ""));
                           return std::string("tapped");
                       });
    EXPECT_EQ(console.run("tap slider times=3 double"), "tapped\n");
    EXPECT_EQ(console.run("tap slider"), "tapped\n");
    EXPECT_EQ(console.run("tap slider times=10"),
              "tap: times must be a whole number from 1 to 9 (got 10)\n");
    // Only two calls are recorded: times=10 was refused before the handler ran.
    EXPECT_EQ(seen, (std::vector<std::string>{"slider 3 double", "slider 1"}));
    console.setIntroduction("The program, on a desktop.");
    const auto help = console.run("help");
    // The introduction set above opens the help text.
    EXPECT_TRUE(help.starts_with("The program, on a desktop.\n")) << help;
    EXPECT_NE(help.find("tap CONTROL [times=N] [double]: taps a control\n"), std::string::npos);
    EXPECT_NE(help.find("plug NAME"), std::string::npos);
    // Each of these registrations throws std::invalid_argument: one has a usage naming tip for the
    // command tap, the other an option written without brackets.
    EXPECT_THROW(console.addCommand("tap", "tip: mismatched", {}), std::invalid_argument);
    EXPECT_THROW(console.addCommand("tap", "tap times=N: unbracketed option", {}),
                 std::invalid_argument);
}

TEST_F(ConsoleTest, OptionalPositionalsMayBeLeftOut) {
    console.addCommand("state", "state [NAME]: shows one state or all",
                       [](const Console::Arguments& args) {
                           // given tells a left-out optional positional apart from one that is
                           // present.
                           return args.given("NAME") ? "one: " + args.text("NAME") : "all";
                       });
    EXPECT_EQ(console.run("state"), "all\n");
    EXPECT_EQ(console.run("state slider"), "one: slider\n");
    // A second positional beyond [NAME] is refused with the usage.
    EXPECT_EQ(console.run("state a b"), "state: unexpected argument b (usage: state [NAME])\n");
}

TEST_F(ConsoleTest, AHandlersFailureIsPrintedAndTheConsoleGoesOn) {
    // A ConsoleError thrown by a handler becomes that line's answer plus a newline, and the next
    // line runs as usual.
    console.addCommand("fail", "fail: always fails", [](const Console::Arguments&) -> std::string {
        throw platform::sim::ConsoleError("fail: on purpose");
    });
    EXPECT_EQ(console.run("fail"), "fail: on purpose\n");
    EXPECT_EQ(console.run("wait 0"), "");
}

TEST_F(ConsoleTest, WritesPreferencesAsAnotherProcess) {
    using platform::defaults::PlistValue;
    using platform::defaults::UserDefaults;
    // Values are typed from their text: true becomes a bool, 3 an int64, Studio a string, as the
    // checks below show.
    console.run("global com.apple.keyboard.fnState true");
    console.run("default launchCount 3");
    console.run("default name Studio");
    auto& store = UserDefaults::standard();
    EXPECT_EQ(store.objectInGlobalSuite("com.apple.keyboard.fnState"), PlistValue(true));
    EXPECT_EQ(store.object("launchCount"), PlistValue(int64_t{3}));
    EXPECT_EQ(store.object("name"), PlistValue("Studio"));
    // Removes all three keys so that later tests find no leftover preferences.
    store.setFromAnotherProcess(UserDefaults::Domain::Global, "com.apple.keyboard.fnState",
                                std::nullopt);
    store.remove("launchCount");
    store.remove("name");
}

TEST_F(ConsoleTest, LaunchesAndTerminatesOtherApplications) {
    const std::string launched = console.run("launch org.example.App");
    ASSERT_EQ(launched.rfind("pid ", 0), 0u);
    // Strips "pid " and the trailing newline to get the bare number.
    const std::string pid = launched.substr(4, launched.size() - 5);
    EXPECT_EQ(console.run("terminate " + pid), "");
    // Terminating the same pid again is refused: that application is gone.
    EXPECT_EQ(console.run("terminate " + pid), "terminate: no application " + pid + "\n");
}

TEST_F(ConsoleTest, LogLevelShowsAndHidesDebugLines) {
    using platform::log::LogType;
    auto& log = platform::log::SystemLog::shared();
    // Debug lines start hidden.
    EXPECT_FALSE(log.isEnabled(LogType::Debug));
    EXPECT_EQ(console.run("log debug"), "");
    EXPECT_TRUE(log.isEnabled(LogType::Debug));
    // Setting error hides info but keeps error and fault enabled.
    EXPECT_EQ(console.run("log error"), "");
    EXPECT_FALSE(log.isEnabled(LogType::Info));
    EXPECT_TRUE(log.isEnabled(LogType::Error));
    EXPECT_TRUE(log.isEnabled(LogType::Fault));
    // Puts the level back to info, as it was when the process started, for the tests that follow.
    console.run("log info"); // as the process started
}

} // namespace
