#include "EngineFixture.hpp"
#include "platform/sim/Console.hpp"

#include <sstream>

using namespace noctavo;
using namespace noctavo::testing;

namespace {

// A display unplugged and plugged again, as a person does it at the console, is the same
// display to the engine: its level and its curve come back.
class DisplayReplug : public EngineTest {
protected:
    std::istringstream in;
    std::ostringstream out;
    platform::sim::Console console{in, out};

    DisplayID plugAtConsole(const std::string& line) {
        const auto printed = console.run(line);
        EXPECT_TRUE(printed.starts_with("display ")) << printed;
        DisplayManager::shared().reconfigure();
        advance(20);
        return static_cast<DisplayID>(std::stoul(printed.substr(8)));
    }
    void unplugAtConsole(DisplayID id) {
        EXPECT_EQ(console.run("unplug " + std::to_string(id)), "");
        DisplayManager::shared().reconfigure();
        advance(20);
    }
};

TEST_F(DisplayReplug, GetsItsLevelAndCurveBack) {
    for (const char* line : {"plug LG_UltraFine serial=77", "plug Studio_Display"}) {
        SCOPED_TRACE(line);
        plugAtConsole("plug Built-in builtin serial=1");
        const auto id = plugAtConsole(line);
        auto& manager = DisplayManager::shared();
        manager.setBrightness(0.5f);
        advance(300); // the master's own move records nothing
        display(id)->setBrightness(0.25f);
        advance(300); // the curve is recorded
        const auto uuid = display(id)->uuid();
        ASSERT_TRUE(manager.brightnessSplines.contains(uuid));

        unplugAtConsole(id);
        ASSERT_EQ(display(id), nullptr);
        EXPECT_EQ(plugAtConsole(line), id);
        ASSERT_NE(display(id), nullptr);
        EXPECT_EQ(display(id)->uuid(), uuid);
        EXPECT_FLOAT_EQ(display(id)->brightness().get(), 0.25f);
        EXPECT_TRUE(manager.brightnessSplines.contains(uuid));
        manager.setBrightness(1.0f);
        EXPECT_FLOAT_EQ(display(id)->brightness().get(), 1.0f) << "it follows its curve again";
        manager.setBrightness(0.5f);
        EXPECT_FLOAT_EQ(display(id)->brightness().get(), 0.25f);
        for (const auto& spec : desktop.displayServices().displays())
            desktop.unplugDisplay(*spec.id);
        manager.reconfigure();
        advance(20);
    }
}

} // namespace
