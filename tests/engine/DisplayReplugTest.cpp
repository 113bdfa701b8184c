#include "EngineFixture.hpp"
#include "foundation/NumberFormatting.hpp"
#include "tests/platform/sim/ScriptedConsole.hpp"

#include <regex>

using namespace noctavo;
using namespace noctavo::testing;

namespace {

// A display unplugged and plugged again, as a person does it with a script, is the same
// display to the engine: its ID and UUID, its level and its curve come back. Besides the
// desktop's commands the scripts have `rebuild` (what the program does on a reconfiguration)
// and `level`, which prints each display's ID, level and whether it has a curve.
class DisplayReplug : public EngineTest {
protected:
    std::string script(const std::string& lines) {
        ScriptedConsole scripted;
        scripted.console.addCommand("rebuild", "rebuild: rebuilds the display list",
                                    [](const platform::sim::Console::Arguments&) {
                                        DisplayManager::shared().reconfigure();
                                        return std::string();
                                    });
        scripted.console.addCommand(
            "level", "level: each display's level and curve",
            [](const platform::sim::Console::Arguments&) { return levels(); });
        return scripted.run(lines);
    }

    static std::string levels() {
        auto& manager = DisplayManager::shared();
        std::string text;
        for (const auto& d : manager.online().get()) {
            text += std::to_string(d->id()) + " " + kelvara::str(d->brightness().get(), 4) +
                    (manager.brightnessSplines.contains(d->uuid()) ? " curve\n" : "\n");
        }
        return text;
    }
};

TEST_F(DisplayReplug, GetsItsIDLevelAndCurveBack) {
    for (const char* plug : {"plug LG_UltraFine serial=77", "plug Studio_Display"}) {
        SCOPED_TRACE(plug);
        // The second display lies right of the 1920-point built-in one.
        const auto dimmed = script(std::string("plug Built-in builtin serial=1\n") + plug +
                                   "\nrebuild\nwait 50\npointer 2500 500\n"
                                   "press f1\npress f1\npress f1\nwait 300\nlevel\n");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(
            dimmed, match,
            std::regex(R"(display (\d+)\ndisplay (\d+)\n\1 1\.0000\n\2 0\.8125 curve\n)")))
            << dimmed;
        const std::string builtin = match[1], id = match[2];
        const auto first = display(std::stoul(id));
        ASSERT_TRUE(first);
        const auto uuid = first->uuid();

        EXPECT_EQ(script("unplug " + id + "\nrebuild\nwait 50\nlevel\n"), builtin + " 1.0000\n");
        EXPECT_EQ(script(std::string(plug) + "\nrebuild\nwait 50\nlevel\n"),
                  "display " + id + "\n" + builtin + " 1.0000\n" + id + " 0.8125 curve\n");
        const auto back = display(std::stoul(id));
        ASSERT_TRUE(back) << "display " << id << " did not come back under its ID";
        EXPECT_EQ(back->uuid(), uuid);

        script("unplug " + builtin + "\nunplug " + id + "\nrebuild\nwait 50\n");
    }
}

} // namespace
