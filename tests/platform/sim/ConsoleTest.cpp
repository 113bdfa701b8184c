#include "platform/sim/Console.hpp"

#include "platform/defaults/UserDefaults.hpp"
#include "platform/keyboard/SimulatedHotKeySystem.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <gtest/gtest.h>
#include <sstream>

using platform::sim::Console;
using platform::sim::SimulatedDesktop;

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    std::istringstream in;
    std::ostringstream out;
    Console console{in, out};
};

TEST_F(ConsoleTest, PlugsAndListsDisplays) {
    EXPECT_EQ(console.run("plug Studio_Display vendor=0x610 serial=7 width=2560 height=1440"),
              "display 1\n");
    auto spec = SimulatedDesktop::shared().displayServices().display(1);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->name, "Studio Display");
    EXPECT_EQ(spec->vendor, 0x610u);
    EXPECT_EQ(spec->serial, 7u);
    EXPECT_EQ(spec->size.width, 2560);
    EXPECT_EQ(console.run("displays"), "1 Studio Display calibrated\n");
    EXPECT_EQ(console.run("unplug 1"), "");
    EXPECT_EQ(console.run("unplug 1"), "no such display\n");
}

TEST_F(ConsoleTest, BadInputIsAnsweredNotFatal) {
    EXPECT_EQ(console.run("frobnicate"), "unknown command: frobnicate (try help)\n");
    EXPECT_EQ(console.run("pointer 10"), "usage: pointer X Y\n");
    EXPECT_EQ(console.run("pointer 10 north"), "not a number: north\n");
    EXPECT_EQ(console.run("press nosuchkey"), "unknown key: nosuchkey\n");
    EXPECT_EQ(console.run("unplug -3"), "not a number: -3\n");
    EXPECT_EQ(console.run("terminate 3e9"), "out of range: 3e9\n");
    EXPECT_EQ(console.run("sleep -1"), "out of range: -1\n");
    EXPECT_EQ(console.run("press f1 hold=1e30"), "out of range: 1e30\n");
    EXPECT_EQ(console.run("   "), "");
    EXPECT_EQ(console.run("# a comment"), "");
}

TEST_F(ConsoleTest, WritesPreferencesAsAnotherProcess) {
    using platform::defaults::PlistValue;
    using platform::defaults::UserDefaults;
    console.run("global com.apple.keyboard.fnState true");
    console.run("default launchCount 3");
    console.run("default name Studio");
    auto& store = UserDefaults::standard();
    EXPECT_EQ(store.objectInGlobalSuite("com.apple.keyboard.fnState"), PlistValue(true));
    EXPECT_EQ(store.object("launchCount"), PlistValue(int64_t{3}));
    EXPECT_EQ(store.object("name"), PlistValue("Studio"));
}

TEST_F(ConsoleTest, LaunchesAndTerminatesOtherApplications) {
    const std::string launched = console.run("launch org.example.App");
    ASSERT_EQ(launched.rfind("pid ", 0), 0u);
    const std::string pid = launched.substr(4, launched.size() - 5);
    EXPECT_EQ(console.run("terminate " + pid), "");
    EXPECT_EQ(console.run("terminate " + pid), "no such application\n");
}

} // namespace
