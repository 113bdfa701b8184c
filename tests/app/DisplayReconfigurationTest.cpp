#include "AppFixture.hpp"
#include "engine/DisplayQueries.hpp"

#include <functional>
#include <string>
#include <vector>

namespace noctavo::testing {
namespace {

// The display services announce a change of the displays as a burst of calls of the
// application's reconfiguration callback, on their own thread. The tests hold the main thread
// until a whole burst has been delivered, as a busy main thread would, then let it run.
class DisplayReconfiguration : public AppTest {
protected:
    int rebuilds = 0;
    platform::reactive::AnyCancellable counting;

    // Launched on these displays, with every announcement taken in, counting rebuilds from
    // here on (each sets the list anew).
    void launchOn(const std::vector<std::string>& names) {
        uint32_t serial = 1;
        for (const auto& name : names) {
            plug(name, serial++);
        }
        launchAgain();
        takeIn([] {});
        counting = DisplayManager::shared().online().publisher().dropFirst().sink(
            [this](const DisplayList&) { ++rebuilds; });
    }

    // Makes the change, waits (holding the main thread) until every callback it causes has
    // been called, then runs what they queued on the main thread.
    void takeIn(const std::function<void()>& change) {
        change();
        settleTheDisplays();
    }

    DisplayID plugUnsettled(const std::string& name, uint32_t serial) {
        platform::sim::DisplaySetup spec;
        spec.name = name;
        spec.serial = serial;
        spec.size = {1440, 900};
        return desktop.plugDisplay(spec);
    }

    static std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const auto& display : DisplayManager::shared().online().get())
            names.push_back(display->name());
        return names;
    }
};

TEST_F(DisplayReconfiguration, ABurstOfCallbacksRebuildsTheListOnce) {
    launchOn({"Left", "Middle", "Right"});
    takeIn([&] { plugUnsettled("Fourth", 4); });
    // Eight calls, one rebuild; the screen-parameter reaction that follows finds the list
    // already as the desktop is.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Left", "Middle", "Right", "Fourth"}));
    EXPECT_FALSE(panelShown());
}

TEST_F(DisplayReconfiguration, APlugAndAnUnplugInOneBurstLeaveTheListAsTheDesktopIs) {
    launchOn({"Left", "Right"});
    const auto left = DisplayManager::shared().online().get().front()->id();
    takeIn([&] {
        plugUnsettled("Third", 3);
        desktop.unplugDisplay(left);
    });
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Right", "Third"}));
    EXPECT_EQ(displayIDs(DisplayManager::shared().online().get()), onlineDisplayIDs());
}

// Once the queued rebuild has run, the next change's calls queue a rebuild of their own,
// even for a change the screen parameters do not show: a display unplugged and plugged again
// is the same display, but a new Display.
TEST_F(DisplayReconfiguration, EachLaterBurstRebuildsAgain) {
    launchOn({"Left"});
    DisplayID second = 0;
    takeIn([&] { second = plugUnsettled("Second", 2); });
    const DisplayPtr before = display(second);
    ASSERT_TRUE(before);
    takeIn([&] {
        desktop.unplugDisplay(second);
        plugUnsettled("Second", 2);
    });
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Left", "Second"}));
    EXPECT_NE(display(second), before);
}

// A delegate that goes takes its callback with it: a later change queues no more work on the
// main thread than one before any launch did.
TEST_F(DisplayReconfiguration, ADelegateThatGoesLeavesNoCallbackBehind) {
    const auto jobsQueuedByAPlug = [&](const std::string& name, uint32_t serial) {
        plugUnsettled(name, serial);
        desktop.displayServices().awaitAnnouncements();
        const auto jobs = platform::runtime::ExecutorDriver::shared().pendingJobs();
        settle();
        return jobs;
    };
    const auto beforeTheLaunch = jobsQueuedByAPlug("Left", 1);
    launchAgain();
    kelvara::testing::letGoOf(app.appDelegate);
    app.appDelegate = std::make_shared<AppDelegate>();
    EXPECT_EQ(jobsQueuedByAPlug("Right", 2), beforeTheLaunch);
}

} // namespace
} // namespace noctavo::testing
