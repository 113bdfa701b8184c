/*
 * Runs the program on a script of console commands and checks the kit's gallery window by what
 * `state` reports. `run` runs the script to its end, deletes the error file, then splits standard
 * output into lines. Each line that parses as a JSON object gives its "gallery" member to
 * `states`, and every other line goes to `messages`. Each test then checks those states in order
 * and expects exactly the listed complaint lines.
 */
#include "ProgramRun.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program driven through the kit's gallery window: each `state` line's "gallery" part,
// and the other lines it printed.
struct Run {
    std::vector<nlohmann::json> states;
    std::vector<std::string> messages;
};

Run run(const std::string& script) {
    Run result;
    const auto errorFile = platform::defaults::UserDefaults::configurationFolder() / "stderr.txt";
    std::istringstream lines(runScriptToEnd(errorFile, script));
    // Standard error is not inspected here, so the file is removed before the lines are read.
    std::filesystem::remove(errorFile);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, a line that is not JSON parses to a discarded value rather
        // than throwing, so it fails `is_object` and is kept as a message.
        const auto state = nlohmann::json::parse(line, nullptr, false);
        if (state.is_object()) {
            // On an object without a "gallery" key this inserts and returns null, which the tests
            // read as the window not being shown.
            result.states.push_back(state["gallery"]);
        } else {
            result.messages.push_back(line);
        }
    }
    return result;
}

TEST(GalleryWindow, ItsControlsAnswerThePointerAndTheKeyboard) {
    const auto [states, messages] =
        run("state\ngallery show\nstate\n"
            "click gallery-check\nclick gallery-picker-2\n"
            "click gallery-key\ntype m\n"
            "click gallery-name\ntype shift-a\ntype b\ntype return\n"
            "click gallery-number\ntype delete\ntype delete\ntype delete\ntype delete\n"
            "type 4\ntype 2\ntype return\nstate\n"
            "gallery hide\nstate\nclick gallery-check\nquit\n");
    // The script asks for `state` four times, so four entries: before show, after show, after the
    // edits, after hide.
    ASSERT_EQ(states.size(), 4u);
    EXPECT_TRUE(states[0].is_null()) << "not shown before `gallery show`";
    EXPECT_EQ(states[1]["check"], true);
    EXPECT_EQ(states[1]["picker"], 1);
    EXPECT_EQ(states[1]["key"], "k");
    EXPECT_EQ(states[2]["check"], false);
    EXPECT_EQ(states[2]["picker"], 2);
    EXPECT_EQ(states[2]["key"], "m") << "the recorder took the typed key";
    EXPECT_EQ(states[2]["name"], "Ab") << "Shift is up again before the next key";
    EXPECT_EQ(states[2]["number"], 42) << "digits typed by their characters";
    EXPECT_TRUE(states[3].is_null()) << "hidden again";
    EXPECT_EQ(messages,
              (std::vector<std::string>{"click: nothing named gallery-check is on screen"}));
}

// A control of a window that lies on no screen cannot be reached, and the console says so.
TEST(GalleryWindow, ItsControlsAreOutOfReachWithoutAScreen) {
    // Unplugging 43833 leaves the shown window on no screen; `state` still reports the check box
    // as set.
    const auto [states, messages] =
        run("gallery show\nunplug 43833\nclick gallery-check\nhover gallery-slider\nstate\n"
            "quit\n");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["check"], true);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"click: nothing named gallery-check is on screen",
                                        "hover: nothing named gallery-slider is on screen"}));
}

// A drag to a fraction goes along a control's length: across a slider that lies, up an
// upright one from its bottom.
TEST(GalleryWindow, ADragToAFractionFollowsTheSlidersLength) {
    const auto [states, messages] =
        run("gallery show\ndrag gallery-slider 0.25\ndrag gallery-tile-slider 0.9\nstate\n"
            "drag gallery-tile-slider 0.1\nstate\nquit\n");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_NEAR(states[0]["slider"].get<double>(), 0.25, 0.02);
    EXPECT_NEAR(states[0]["tileSlider"].get<double>(), 0.9, 0.05);
    EXPECT_NEAR(states[1]["tileSlider"].get<double>(), 0.1, 0.05);
    EXPECT_TRUE(messages.empty());
}

} // namespace
