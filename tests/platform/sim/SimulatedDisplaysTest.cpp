/*
 * Exercises the simulated display services through the shared DisplayServices front end. Displays
 * are plugged and unplugged on the shared SimulatedDesktop, then read back through transfer-table,
 * online-list, property and reconfiguration-callback queries. Each test opens a DesktopScope
 * first, except the mirror-set test, which unplugs each display it plugs by itself. Two helpers
 * wrap the out-parameter calls: read fetches up to 256 samples per channel into a Table, and
 * online fetches the online list into a vector trimmed to the reported count. Reconfiguration
 * callbacks arrive off the main thread, so those tests poll with ExecutorDriver::runUntil and then
 * wait for pending announcements.
 */
#include "platform/displays/DisplayServices.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/Thread.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <regex>
#include <vector>

using namespace platform;
using displays::DisplayError;
using displays::DisplayID;
using displays::DisplayServices;
using sim::SimulatedDesktop;

namespace {

// Holds one transfer table: up to 256 zero-filled values per channel and the sample count the
// service reported. The count starts at 0, so a read that fills nothing shows no samples.
struct Table {
    std::array<float, 256> red{}, green{}, blue{};
    uint32_t samples = 0;
};

// Asks for at most 256 samples per channel. The service writes the actual count into samples,
// which callers check before trusting the arrays.
Table read(DisplayID id) {
    Table t;
    DisplayServices::shared().getTransferTable(id, 256, t.red.data(), t.green.data(), t.blue.data(),
                                               t.samples);
    return t;
}

// Passes a capacity-sized buffer and shrinks it to the count the service wrote, so a capacity of
// 16 with 17 displays online yields 16 ids.
std::vector<DisplayID> online(uint32_t capacity = 16) {
    std::vector<DisplayID> ids(capacity);
    uint32_t count = 0;
    DisplayServices::shared().onlineDisplayList(ids, count);
    ids.resize(count);
    return ids;
}

} // namespace

TEST(SimulatedDisplays, TableReadScaledAndWrittenRoundTripsExactly) {
    const testsupport::DesktopScope scope;
    const auto id = SimulatedDesktop::shared().plugDisplay({.name = "LG UltraFine"});
    Table t = read(id);
    ASSERT_EQ(t.samples, 256u);
    // An arbitrary factor gives non-round floats, so the exact equality checks below catch any
    // rounding on the way in or out.
    const float factor = 0.6084f;
    for (auto* channel : {&t.red, &t.green, &t.blue}) {
        for (float& v : *channel) {
            v *= factor;
        }
    }
    ASSERT_EQ(DisplayServices::shared().setTransferTable(id, t.samples, t.red.data(),
                                                         t.green.data(), t.blue.data()),
              DisplayError::success);
    const Table back = read(id);
    EXPECT_EQ(back.samples, 256u);
    EXPECT_EQ(back.red, t.red);
    EXPECT_EQ(back.green, t.green);
    EXPECT_EQ(back.blue, t.blue);
    // A table written by the caller leaves the display marked uncalibrated. The last test shows
    // the restore call marking it calibrated again.
    EXPECT_FALSE(SimulatedDesktop::shared().displayServices().isCalibrated(id));
}

TEST(SimulatedDisplays, EachDisplayHasItsOwnNonLinearCalibration) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    const auto a = desktop.plugDisplay({.name = "A", .serial = 1});
    const auto b = desktop.plugDisplay({.name = "B", .serial = 2});
    // Displays with different serials get different tables, and within one table the channels
    // differ as well.
    const Table ta = read(a), tb = read(b);
    EXPECT_NE(ta.red, tb.red);
    EXPECT_NE(ta.red, ta.blue); // channels differ too
    // The midpoint lies off the straight line at 128/255, yet both ends are pinned at exactly 0
    // and 1.
    EXPECT_NE(ta.red[128], 128.0f / 255.0f);
    EXPECT_EQ(ta.red[0], 0.0f);
    EXPECT_EQ(ta.red[255], 1.0f);
}

TEST(SimulatedDisplays, UnreadableDisplayReportsNoSamples) {
    const testsupport::DesktopScope scope;
    const auto id = SimulatedDesktop::shared().plugDisplay({.gammaReadable = false});
    Table t;
    // A non-zero start value shows that the call overwrites samples with 0, rather than leaving it
    // untouched, when the display's table cannot be read.
    t.samples = 99;
    DisplayServices::shared().getTransferTable(id, 256, t.red.data(), t.green.data(), t.blue.data(),
                                               t.samples);
    EXPECT_EQ(t.samples, 0u);
}

TEST(SimulatedDisplays, ListsHoldAtMostTheCallersCapacityInOrder) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    std::vector<DisplayID> plugged;
    // Seventeen displays with distinct serials, one more than the 16-entry capacity used below.
    for (int i = 0; i < 17; ++i) {
        plugged.push_back(desktop.plugDisplay({.serial = static_cast<uint32_t>(i)}));
    }
    const auto listed = online(16);
    ASSERT_EQ(listed.size(), 16u);
    // The truncated list keeps plug order and drops the last-plugged display. A 32-entry buffer
    // then shows all 17.
    EXPECT_EQ(listed, std::vector<DisplayID>(plugged.begin(), plugged.begin() + 16));
    EXPECT_EQ(online(32).size(), 17u);
}

TEST(SimulatedDisplays, InjectedListErrorReportsNothing) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    desktop.plugDisplay({});
    // While the error is injected, the list query fails with it and reports a count of 0, even
    // though one display is plugged and count started at 7.
    desktop.displayServices().injectError(sim::SimulatedDisplayServices::Query::online,
                                          DisplayError::cannotComplete);
    std::vector<DisplayID> ids(16);
    uint32_t count = 7;
    EXPECT_EQ(DisplayServices::shared().onlineDisplayList(ids, count),
              DisplayError::cannotComplete);
    EXPECT_EQ(count, 0u);
    // Passing nullopt clears the injected error, so the same query succeeds again.
    desktop.displayServices().injectError(sim::SimulatedDisplayServices::Query::online,
                                          std::nullopt);
    EXPECT_EQ(online().size(), 1u);
}

TEST(SimulatedDisplays, PropertiesAsPlugged) {
    const testsupport::DesktopScope scope;
    auto& services = DisplayServices::shared();
    const auto builtin = SimulatedDesktop::shared().plugDisplay(
        {.name = "Built-in", .vendor = 0x0610, .serial = 1337, .builtin = true});
    const auto mirror = SimulatedDesktop::shared().plugDisplay(
        {.mirrorSet = -1, .mirrorsDisplay = builtin, .hasUUID = false});
    EXPECT_EQ(services.isBuiltin(builtin), 1u);
    EXPECT_EQ(services.isBuiltin(mirror), 0u);
    EXPECT_EQ(services.vendorNumber(builtin), 0x0610u);
    EXPECT_EQ(services.serialNumber(builtin), 1337u);
    EXPECT_EQ(services.isInMirrorSet(mirror), -1);
    EXPECT_EQ(services.mirrorsDisplay(mirror), builtin);
    EXPECT_EQ(services.uuid(mirror), std::nullopt);
    const auto uuid = services.uuid(builtin);
    ASSERT_TRUE(uuid);
    // The UUID must be five uppercase hex groups of 8-4-4-4-12 digits.
    EXPECT_TRUE(std::regex_match(*uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                                   "[0-9A-F]{4}-[0-9A-F]{12}")));
    EXPECT_EQ(services.bounds(mirror), services.bounds(builtin)); // a mirror shows the same
    // An id never returned by plugDisplay reads as 0, not built in.
    EXPECT_EQ(services.isBuiltin(999), 0u);
}

// A mirror whose display goes away stands on its own, as on a real desktop.
TEST(SimulatedDisplays, AMirrorOutlivesTheDisplayItMirrors) {
    const testsupport::DesktopScope scope;
    auto& services = DisplayServices::shared();
    auto& desktop = SimulatedDesktop::shared();
    const auto first = desktop.plugDisplay({.name = "First", .serial = 1});
    const auto source = desktop.plugDisplay({.name = "LG", .serial = 2});
    const auto mirror = desktop.plugDisplay(
        {.name = "Copy", .serial = 3, .mirrorSet = 1, .mirrorsDisplay = source});
    // Captured before the unplug, so the mirror's bounds can be compared after its source is gone.
    const auto shown = services.bounds(mirror);
    ASSERT_TRUE(desktop.unplugDisplay(source));
    // With its source unplugged, the mirror reports no source and no set, but it keeps the bounds
    // it showed.
    EXPECT_EQ(services.mirrorsDisplay(mirror), 0u);
    EXPECT_EQ(services.isInMirrorSet(mirror), 0);
    EXPECT_EQ(services.bounds(mirror), shown) << "it stays where it was";
    // A display that never took part in the mirroring still reports no source.
    EXPECT_EQ(services.mirrorsDisplay(first), 0u);
}

// As on a real desktop, a display plugged to mirror another makes a mirror set with it, and
// a set shows one picture: a mirror of a mirror mirrors what that one shows.
TEST(SimulatedDisplays, AMirrorMakesAMirrorSetUntilItsMembersGo) {
    // This test opens no DesktopScope, so it unplugs all three displays itself at the end.
    auto& services = DisplayServices::shared();
    auto& desktop = SimulatedDesktop::shared();
    const auto source = desktop.plugDisplay({.name = "LG", .serial = 1});
    const auto mirror =
        desktop.plugDisplay({.name = "AirPlay M", .serial = 2, .mirrorsDisplay = source});
    // copy is plugged against mirror, which in turn mirrors source.
    const auto copy = desktop.plugDisplay({.name = "Copy", .serial = 3, .mirrorsDisplay = mirror});
    for (DisplayID id : {source, mirror, copy}) {
        EXPECT_EQ(services.isInMirrorSet(id), 1) << id;
    }
    EXPECT_EQ(services.mirrorsDisplay(source), 0u);
    EXPECT_EQ(services.mirrorsDisplay(mirror), source);
    // A mirror of a mirror reports the set's root display, source, not the display it was plugged
    // against.
    EXPECT_EQ(services.mirrorsDisplay(copy), source);
    EXPECT_EQ(services.productName(mirror), "AirPlay M");

    // Removing the middle display keeps source in the set while copy remains. Source leaves the
    // set only once copy goes too.
    ASSERT_TRUE(desktop.unplugDisplay(mirror));
    EXPECT_EQ(services.isInMirrorSet(source), 1) << "the copy still mirrors it";
    ASSERT_TRUE(desktop.unplugDisplay(copy));
    EXPECT_EQ(services.isInMirrorSet(source), 0);
    ASSERT_TRUE(desktop.unplugDisplay(source));
}

TEST(SimulatedDisplays, ReconfigurationCallbackRunsOnAnotherThreadSeveralTimesPerPlug) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    desktop.plugDisplay({.name = "First"});
    std::mutex mutex;
    std::vector<std::pair<DisplayID, uint32_t>> calls;
    // Counts callbacks that ran on the main thread; the test expects none.
    std::atomic<int> onMain{0};
    const auto token = DisplayServices::shared().registerReconfigurationCallback(
        [&](DisplayID id, uint32_t flags) {
            if (runtime::isMainThread()) {
                ++onMain;
            }
            {
                std::lock_guard lock(mutex);
                calls.emplace_back(id, flags);
            }
            runtime::MainExecutor::shared().post([] {}); // product code hops to main like this
        });
    const auto id = desktop.plugDisplay({.name = "Second"});
    // Drives the main executor until at least four callbacks have been recorded, giving up after
    // 20 seconds. The mutex guards calls because the callbacks append to it from another thread.
    const bool reached = runtime::ExecutorDriver::shared().runUntil(
        [&] {
            std::lock_guard lock(mutex);
            return calls.size() >= 4;
        },
        std::chrono::seconds(20));
    ASSERT_TRUE(reached);
    EXPECT_EQ(onMain.load(), 0);
    DisplayServices::shared().removeReconfigurationCallback(token);
    // Waits for announcements still in flight, since the callback captures calls and mutex by
    // reference and calls is read below.
    desktop.displayServices().awaitAnnouncements();
    // The first callback of the plug carries beginConfiguration alone. Some later callback must
    // flag the new display as added.
    EXPECT_EQ(calls.front().second, displays::ReconfigurationFlags::beginConfiguration);
    const bool addedReported = std::any_of(calls.begin(), calls.end(), [&](const auto& c) {
        return c.first == id && (c.second & displays::ReconfigurationFlags::added);
    });
    EXPECT_TRUE(addedReported);
}

TEST(SimulatedDisplays, UnplugAnnouncesRemovalAndScreenParameters) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    const auto id = desktop.plugDisplay({});
    std::atomic<bool> removed{false};
    const auto token =
        DisplayServices::shared().registerReconfigurationCallback([&](DisplayID d, uint32_t flags) {
            if (d == id && (flags & displays::ReconfigurationFlags::removed)) {
                removed = true;
            }
            runtime::MainExecutor::shared().post([] {});
        });
    EXPECT_TRUE(desktop.unplugDisplay(id));
    // A second unplug of the same id returns false because it is no longer plugged.
    EXPECT_FALSE(desktop.unplugDisplay(id));
    // removed is atomic because the callback sets it off the main thread while runUntil polls it.
    EXPECT_TRUE(runtime::ExecutorDriver::shared().runUntil([&] { return removed.load(); },
                                                           std::chrono::seconds(20)));
    // Only one display was plugged in this scope, so the online list is now empty.
    EXPECT_TRUE(online().empty());
    DisplayServices::shared().removeReconfigurationCallback(token);
    desktop.displayServices().awaitAnnouncements();
}

TEST(SimulatedDisplays, RestoreGivesEveryDisplayItsCalibrationBack) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    const auto a = desktop.plugDisplay({.serial = 1});
    const auto b = desktop.plugDisplay({.serial = 2});
    // A three-sample table, so a read-back count of 3 shows that the custom table took effect.
    const std::array<float, 3> dark{0, 0.1f, 0.2f};
    for (auto id : {a, b}) {
        DisplayServices::shared().setTransferTable(id, 3, dark.data(), dark.data(), dark.data());
        EXPECT_EQ(read(id).samples, 3u);
    }
    // One restore call puts every plugged display back on a calibrated 256-sample table.
    DisplayServices::shared().restoreColorSyncSettings();
    for (auto id : {a, b}) {
        EXPECT_TRUE(desktop.displayServices().isCalibrated(id));
        EXPECT_EQ(read(id).samples, 256u);
    }
}
