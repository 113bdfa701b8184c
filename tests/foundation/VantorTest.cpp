/*
 * Tests Vantor, which keeps keys in step between the local UserDefaults store and a simulated
 * cloud store, using a date under VantorSyncKey to pick the direction. The fixture uses the shared
 * instance, turns tracing on and captures stdout, and counts posts of the cloud-change
 * notification. TearDown advances the executor clock, then drops monitored and observed keys and
 * empties the cloud so the next test starts clean. The tests cover direction choice, keyed and
 * full pulls and pushes, observation bookkeeping, pushing local edits, pulling external cloud
 * changes, the delayed resync and silent running.
 */
#include "foundation/Vantor.hpp"

#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/SimulatedCloudStore.hpp"
#include "tests/support/SettingsScope.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

namespace kelvara {
namespace {

using platform::defaults::Date;
using platform::defaults::PlistValue;
using platform::defaults::UserDefaults;
using platform::notify::NotificationCenter;
using platform::sim::SimulatedCloudStore;

// The shared instance over the standard store and the simulated cloud, both empty at the start
// and again at the end: the instance lives as long as the process, and each test takes back
// the keys it monitored or observed. Output is traced and captured; posts are counted.
class VantorTest : public ::testing::Test {
protected:
    const testsupport::SettingsScope settings;
    UserDefaults& local = UserDefaults::standard();
    SimulatedCloudStore& cloud = SimulatedCloudStore::shared();
    std::atomic<int> posts = 0;
    // Each post of the notification increments posts. The observer is kept as a member so it lasts
    // as long as the fixture.
    platform::reactive::AnyCancellable counting = NotificationCenter::defaultCenter().addObserver(
        Vantor::keysDidChangeOnCloudNotification, nullptr, [this](const auto&) { ++posts; });

    void SetUp() override {
        Vantor::debugEnabled = true;
        ::testing::internal::CaptureStdout();
    }
    void TearDown() override {
        Vantor::debugEnabled = false;
        ::testing::internal::GetCapturedStdout();
        // A pull asks for another synchronisation a little later: it comes within the test.
        platform::runtime::ExecutorDriver::shared().advance(std::chrono::seconds(1));
        // Monitoring is removed first, then every observation, then every cloud key, leaving the
        // shared instance and the cloud empty.
        auto& vantor = Vantor::shared();
        Vantor::removeKeysFromBeingMonitored(vantor.monitoredKeys());
        for (const auto& key : vantor.registeredObservationKeys()) {
            vantor.unregisterObserver(key);
        }
        for (const auto& [key, value] : cloud.dictionaryRepresentation()) {
            cloud.remove(key);
        }
    }
    // Returns the text captured since the last call and restarts capture, so each check sees only
    // new output.
    std::string output() {
        auto text = ::testing::internal::GetCapturedStdout();
        ::testing::internal::CaptureStdout();
        return text;
    }
    std::optional<PlistValue> cloudValue(const std::string& key) {
        const auto all = cloud.dictionaryRepresentation();
        const auto found = all.find(key);
        return found == all.end() ? std::nullopt : std::optional(found->second);
    }
    // Waits for the work queued on the instance's serial queue.
    void drainQueue() { Vantor::addKeysToBeMonitored({}); }
};

// The cloud wins when its date is equal or later, or when only the cloud has one. Local wins when
// it alone has a date or is later, and also when neither has a date.
TEST_F(VantorTest, TheLaterDateDecidesTheDirection) {
    struct Case {
        std::optional<double> localDate, cloudDate;
        bool fromCloud;
    } cases[] = {
        {100, 100, true},           {std::nullopt, std::nullopt, false},
        {100, std::nullopt, false}, {std::nullopt, 100, true},
        {200, 100, false},          {100, 200, true},
    };
    for (const auto& c : cases) {
        local.set(Vantor::VantorSyncKey,
                  c.localDate ? std::optional<PlistValue>(Date{*c.localDate}) : std::nullopt);
        if (c.cloudDate) {
            cloud.set(Vantor::VantorSyncKey, Date{*c.cloudDate});
        } else {
            cloud.remove(Vantor::VantorSyncKey);
        }
        EXPECT_EQ(Vantor::shared().shouldSyncFromCloud(), c.fromCloud)
            << c.localDate.value_or(-1) << " " << c.cloudDate.value_or(-1);
    }
    // A date key that holds no date counts as none.
    cloud.set(Vantor::VantorSyncKey, "yesterday");
    // A cloud value that is not a Date counts as no date, so with no local date the result is
    // false.
    local.set(Vantor::VantorSyncKey, std::nullopt);
    EXPECT_FALSE(Vantor::shared().shouldSyncFromCloud());
}

// An equal value prints no per-key line and posts nothing, but the local sync date is still
// written.
TEST_F(VantorTest, AKeyedPullOfAnEqualValueChangesOnlyTheLocalDate) {
    cloud.set(Vantor::VantorSyncKey, Date{500});
    cloud.set("volume", 3);
    local.set("volume", 3);
    Vantor::sync(std::vector<std::string>{"volume"});
    EXPECT_EQ(output(), "[Vantor] Started synchronization FROM iCloud\n"
                        "[Vantor] Finished synchronization FROM iCloud\n");
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(local.object(Vantor::VantorSyncKey)->getIf<Date>());
}

// A key the cloud lacks is removed locally and logged with value 'nil'. "absent" is in neither
// store, so only "volume" causes a post.
TEST_F(VantorTest, AKeyedPullOfAKeyTheCloudLacksRemovesItLocally) {
    cloud.set(Vantor::VantorSyncKey, Date{500});
    local.set("volume", 3);
    Vantor::sync(std::vector<std::string>{"volume", "absent"});
    EXPECT_EQ(local.object("volume"), std::nullopt);
    EXPECT_NE(output().find("[Vantor] Synchronized key 'volume' with value 'nil' FROM iCloud\n"),
              std::string::npos);
    EXPECT_EQ(posts, 1); // nothing for the key neither store holds
}

// A full push copies the local date and every key to the cloud, and registers observation for each
// local key except the date key, in dictionaryRepresentation order.
TEST_F(VantorTest, AFullPushCarriesTheLocalDateAndObservesEveryKey) {
    local.set(Vantor::VantorSyncKey, Date{1234});
    local.set("theme", "dark");
    Vantor::sync();
    EXPECT_EQ(cloudValue(Vantor::VantorSyncKey), PlistValue(Date{1234}));
    EXPECT_EQ(cloudValue("theme"), PlistValue("dark"));
    // Every key the store reads, the defaults other code registered in this process included.
    std::vector<std::string> everyKey;
    for (const auto& [key, value] : local.dictionaryRepresentation()) {
        if (key != Vantor::VantorSyncKey)
            everyKey.push_back(key);
    }
    ASSERT_NE(std::find(everyKey.begin(), everyKey.end(), "theme"), everyKey.end());
    EXPECT_EQ(Vantor::shared().registeredObservationKeys(), everyKey);
    const auto text = output();
    // rfind from position 0 checks that the output starts with this line.
    EXPECT_EQ(text.rfind("[Vantor] Started synchronization TO iCloud.\n", 0), 0u) << text;
    EXPECT_NE(text.find("[Vantor] Synchronized key 'theme' with value 'dark' TO iCloud.\n"),
              std::string::npos);
}

// The written date comes from the system clock, checked to within 1 ms of the calls around it, not
// from the executor's virtual clock.
TEST_F(VantorTest, TheDateWrittenIsTheRealOneWhateverTheExecutorsClock) {
    // The tests run the main executor on a virtual clock of its own.
    const auto seconds = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const double before = seconds();
    Vantor::shared().syncFromCloud("absent", std::nullopt); // writes the local date first
    const double after = seconds();
    const auto written = local.object(Vantor::VantorSyncKey);
    // The key is removed before the asserts, so an early ASSERT return still leaves the store
    // clean.
    local.remove(Vantor::VantorSyncKey);
    ASSERT_TRUE(written && written->getIf<Date>());
    EXPECT_GE(written->getIf<Date>()->secondsSince1970, before - 0.001);
    EXPECT_LE(written->getIf<Date>()->secondsSince1970, after + 0.001);
}

// A full pull copies the cloud's date unchanged rather than stamping a new one.
TEST_F(VantorTest, AFullPullLeavesTheCloudsDate) {
    cloud.set(Vantor::VantorSyncKey, Date{777});
    cloud.set("theme", "light");
    Vantor::sync();
    EXPECT_EQ(local.object(Vantor::VantorSyncKey), PlistValue(Date{777}));
    EXPECT_EQ(local.object("theme"), PlistValue("light"));
}

// registerObserver logs every call but records a key once, and ignores the date key silently.
// addKeysToBeMonitored drops duplicates, and removal logs only keys that were monitored.
TEST_F(VantorTest, ObservationIsRegisteredOnceAndNeverForTheDateKey) {
    auto& vantor = Vantor::shared();
    vantor.registerObserver("a");
    vantor.registerObserver("a");
    vantor.registerObserver(Vantor::VantorSyncKey);
    EXPECT_EQ(vantor.registeredObservationKeys(), std::vector<std::string>{"a"});
    EXPECT_EQ(output(), "[Vantor] Subscribed 'a' for observation.\n"
                        "[Vantor] Subscribed 'a' for observation.\n");
    Vantor::addKeysToBeMonitored({"b", "b"});
    EXPECT_EQ(vantor.monitoredKeys(), std::vector<std::string>{"b"});
    EXPECT_EQ(output(), "[Vantor] Subscribed 'b' for observation.\n");
    Vantor::removeKeysFromBeingMonitored({"b", "never"});
    EXPECT_EQ(output(), "[Vantor] Unsubscribed 'b' from observation.\n");
}

// A local change is pushed only for a key that is both monitored and registered; drainQueue waits
// for the queued push.
TEST_F(VantorTest, LocalChangesOfMonitoredRegisteredKeysArePushed) {
    Vantor::addKeysToBeMonitored({"volume"});
    local.set("volume", 7);
    drainQueue();
    EXPECT_EQ(cloudValue("volume"), PlistValue(7));
    EXPECT_TRUE(cloudValue(Vantor::VantorSyncKey));
    // Monitored but no longer registered: not pushed.
    Vantor::shared().unregisterObserver("volume");
    local.set("volume", 8);
    drainQueue();
    EXPECT_EQ(cloudValue("volume"), PlistValue(7));
    // Registered but not monitored: not pushed either.
    Vantor::shared().registerObserver("other");
    local.set("other", 1);
    drainQueue();
    EXPECT_EQ(cloudValue("other"), std::nullopt);
}

// Equal dates are ignored with no post. A newer date with only unmonitored keys pulls nothing but
// posts once. A newer date with a monitored key pulls it and posts twice, bringing the count to 3.
TEST_F(VantorTest, ExternalChangesPullOnlyMonitoredKeysWhenTheCloudIsNewer) {
    Vantor::addKeysToBeMonitored({"volume"});
    local.set(Vantor::VantorSyncKey, Date{100});
    cloud.changeExternally({{Vantor::VantorSyncKey, Date{100}}, {"volume", 5}});
    EXPECT_EQ(posts, 0); // equal dates: ignored
    EXPECT_EQ(local.object("volume"), std::nullopt);
    cloud.changeExternally({{Vantor::VantorSyncKey, Date{200}}, {"unmonitored", 1}});
    EXPECT_EQ(posts, 1); // nothing pulled, one post all the same
    EXPECT_EQ(local.object("unmonitored"), std::nullopt);
    cloud.changeExternally({{Vantor::VantorSyncKey, Date{300}}, {"volume", 6}});
    EXPECT_EQ(local.object("volume"), PlistValue(6));
    EXPECT_EQ(posts, 3); // the pull's own post, then the final one
}

// The far-future date makes the cloud newer, so the change is pulled. A new synchronisation starts
// exactly 800 ms later on the virtual clock: nothing at 799 ms, output at 800 ms.
TEST_F(VantorTest, SyncAndMonitorSyncsAgain800MillisecondsAfterTheLastPull) {
    Vantor::syncAndMonitor({"volume"}, local);
    output();
    auto& driver = platform::runtime::ExecutorDriver::shared();
    cloud.changeExternally({{Vantor::VantorSyncKey, Date{1e12}}, {"volume", 9}});
    EXPECT_EQ(local.object("volume"), PlistValue(9));
    output();
    driver.advance(std::chrono::milliseconds(799));
    EXPECT_EQ(output().find("Started synchronization"), std::string::npos);
    driver.advance(std::chrono::milliseconds(1));
    EXPECT_NE(output().find("Started synchronization"), std::string::npos);
}

// With tracing off nothing is printed, yet the push still reaches the cloud.
TEST_F(VantorTest, NothingIsPrintedWithoutTracing) {
    Vantor::debugEnabled = false;
    local.set("theme", "dark");
    Vantor::sync();
    EXPECT_EQ(output(), "");
    EXPECT_EQ(cloudValue("theme"), PlistValue("dark"));
}

} // namespace
} // namespace kelvara
