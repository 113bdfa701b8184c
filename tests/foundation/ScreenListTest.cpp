/*
 * Tests that the shared screen list follows displays plugged into and unplugged from the simulated
 * desktop. Each test opens a desktop scope and plugs displays. It then runs the executor until
 * idle so the screen-parameter change reaches the list. The list's display IDs and per-ID lookups
 * are compared with the free screen queries. After an unplug, either an explicit refresh or a
 * simulated sleep, whose wake makes the list read the screens again, brings the list up to date.
 */
#include "foundation/ScreenList.hpp"

#include "foundation/ScreenQueries.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <chrono>
#include <gtest/gtest.h>

using namespace kelvara;
using namespace std::chrono_literals;
using platform::runtime::ExecutorDriver;
using platform::sim::SimulatedDesktop;

namespace {

// Maps each screen to its display ID. displayID's result is dereferenced unchecked, so every
// screen passed in must have one, as screens of plugged simulated displays do here.
std::vector<platform::displays::DisplayID>
idsOf(const std::vector<std::shared_ptr<platform::appkit::Screen>>& screens) {
    std::vector<platform::displays::DisplayID> ids;
    for (const auto& screen : screens) {
        ids.push_back(*displayID(*screen));
    }
    return ids;
}

} // namespace

TEST(ScreenList, FollowsEveryChangeTheApplicationHearsOf) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    auto& list = ScreenList::shared();
    const auto first = desktop.plugDisplay({});
    ExecutorDriver::shared().runUntilIdle(); // the screen-parameter change reaches the application
    EXPECT_EQ(idsOf(list.screens()), std::vector{first});
    // The list's lookup must agree with the free query for the same ID.
    EXPECT_EQ(list.forDisplayID(first), screenForDisplayID(first));

    const auto second = desktop.plugDisplay({});
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(idsOf(list.screens()), (std::vector{first, second}));
    ASSERT_TRUE(list.forDisplayID(second));
    EXPECT_EQ(list.forDisplayID(second)->frame(), screenForDisplayID(second)->frame());

    // Unplugging runs nothing on the executor; the explicit refresh below is what makes the list
    // drop the first display.
    desktop.unplugDisplay(first);
    list.refresh(); // at once, as the display list's rebuild does
    EXPECT_EQ(idsOf(list.screens()), std::vector{second});
    EXPECT_FALSE(list.forDisplayID(first));
    // 999 was never plugged, so the lookup is empty.
    EXPECT_FALSE(list.forDisplayID(999));
}

TEST(ScreenList, AWakeTakesTheScreensAnew) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    auto& list = ScreenList::shared();
    const auto id = desktop.plugDisplay({});
    ExecutorDriver::shared().runUntilIdle();
    ASSERT_EQ(idsOf(list.screens()), std::vector{id});
    // A second read returns the list the first one kept. Only the wake that the simulated sleep
    // announces makes the list read the now empty screen set.
    list.screens(); // kept
    desktop.unplugDisplay(id);
    desktop.sleep(1h); // the wake is announced at once
    EXPECT_TRUE(list.screens().empty());
}
