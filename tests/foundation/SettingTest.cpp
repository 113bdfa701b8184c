/*
 * Tests Setting, a cell holding one defaults key's value, together with defaultsChangePublisher
 * and the bind helper of ObservableSettings. The executor driver's clock controls when scheduled
 * deliveries run. A cell reads the store at once but hears other writers only after a
 * ten-millisecond wait, which restarts on each write. It records a previous value as oldValue when
 * a new value arrives or is written. The cell's own writes reach the store without being echoed to
 * the key's subscribers, while Defaults::set reaches the publisher. Map-valued cells can write
 * single entries, and the tests check that the store then matches the cell.
 */
#include "foundation/Setting.hpp"

#include "foundation/DefaultsChangePublisher.hpp"
#include "foundation/ObservableSettings.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "tests/support/SettingsScope.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
namespace Defaults = platform::defaults::Defaults;
using platform::defaults::Key;
using platform::defaults::KeyChange;
using platform::defaults::UserDefaults;
using platform::runtime::ExecutorDriver;

namespace {

// Writes to the application domain as another process would, the path a cell hears only after its
// delay.
void writeFromAnotherProcess(const std::string& key, int value) {
    UserDefaults::standard().setFromAnotherProcess(UserDefaults::Domain::Application, key, value);
}

// Shared by most tests below; its default is 0.
const Key<int> level("level", 0);

TEST(Setting, ReadsTheStoredValueAtOnce) {
    const testsupport::SettingsScope settings;
    Defaults::set(level, 5);
    kelvara::Setting<int> cell(level);
    EXPECT_EQ(cell.wrappedValue(), 5);
    // A fresh cell has no old value until something arrives or is written.
    EXPECT_FALSE(cell.oldValue());
}

// What the cell read at its creation is no change, when its subscription delivers it again:
// nothing built from the value needs building again; the old value is then that value.
TEST(Setting, ItsFirstReadingIsNoChange) {
    const testsupport::SettingsScope settings;
    Defaults::set(level, 5);
    kelvara::Setting<int> cell(level);
    ExecutorDriver::shared().advance(20ms);
    EXPECT_EQ(cell.wrappedValue(), 5);
    EXPECT_EQ(cell.changeCount(), 0u);
    EXPECT_EQ(cell.oldValue(), 5);
}

TEST(Setting, FollowsOtherWritersAfterTenMilliseconds) {
    const testsupport::SettingsScope settings;
    Defaults::set(level, 5);
    kelvara::Setting<int> cell(level);
    ExecutorDriver::shared().advance(20ms);
    writeFromAnotherProcess("level", 6);
    ExecutorDriver::shared().advance(5ms);
    writeFromAnotherProcess("level", 7);
    // The writes land at 20 ms and 25 ms. At 34 ms, 14 ms after the first, the cell still holds 5,
    // so the wait restarted on the second write.
    ExecutorDriver::shared().advance(9ms);
    EXPECT_EQ(cell.wrappedValue(), 5);
    ExecutorDriver::shared().advance(1ms);
    EXPECT_EQ(cell.wrappedValue(), 7);
    // oldValue is 6, the value the store held just before the last write, not the 5 the cell had
    // shown.
    EXPECT_EQ(cell.oldValue(), 6);
}

TEST(Setting, WriteIsNotEchoedToAnySubscriberOfTheKey) {
    const testsupport::SettingsScope settings;
    Defaults::set(level, 1);
    kelvara::Setting<int> cell(level);
    kelvara::Setting<int> other(level);
    int published = 0;
    auto token = kelvara::defaultsChangePublisher(level).sink([&](const auto&) { ++published; });
    ExecutorDriver::shared().advance(20ms);
    // The write updates the cell and the store. The other cell on the same key and the publisher's
    // subscriber hear nothing, even after 50 ms.
    cell.setWrappedValue(8);
    ExecutorDriver::shared().advance(50ms);
    EXPECT_EQ(cell.wrappedValue(), 8);
    EXPECT_EQ(cell.oldValue(), 1);
    EXPECT_EQ(Defaults::get(level), 8);
    EXPECT_EQ(other.wrappedValue(), 1);
    EXPECT_EQ(published, 0);
}

TEST(Setting, WriteWithinTheFirstTenMillisecondsIsKept) {
    const testsupport::SettingsScope settings;
    Defaults::set(level, 1);
    kelvara::Setting<int> cell(level);
    // Written before the first delivery at 10 ms. That delivery does not overwrite it, and the
    // value read at creation becomes the old value.
    cell.setWrappedValue(2);
    ExecutorDriver::shared().advance(20ms);
    EXPECT_EQ(cell.wrappedValue(), 2);
    EXPECT_EQ(cell.oldValue(), 1);
}

TEST(Setting, WritingTheSameValueStillRecordsItAsOld) {
    const testsupport::SettingsScope settings;
    kelvara::Setting<int> cell(level);
    // Writing the value already held still records it as old and puts 0 into the application
    // domain.
    cell.setWrappedValue(0);
    EXPECT_EQ(cell.oldValue(), 0);
    EXPECT_EQ(UserDefaults::standard().object(UserDefaults::Domain::Application, "level"),
              platform::defaults::PlistValue(0));
}

TEST(Setting, InPlaceChangeWritesThrough) {
    const testsupport::SettingsScope settings;
    Defaults::set(level, 3);
    kelvara::Setting<int> cell(level);
    // modify edits in place and writes the result through, so 3 becomes 6 in both cell and store.
    cell.modify([](int& v) { v *= 2; });
    EXPECT_EQ(cell.wrappedValue(), 6);
    EXPECT_EQ(Defaults::get(level), 6);
}

TEST(Setting, AValueTheStoreCannotKeepIsRefusedBeforeAnythingChanges) {
    const testsupport::SettingsScope settings;
    const Key<double> ratio("ratio", 0.5);
    const Key<std::string> label("label", "");
    kelvara::Setting<double> number(ratio);
    kelvara::Setting<std::string> text(label);
    ASSERT_TRUE(number.setWrappedValue(0.25));
    EXPECT_FALSE(number.setWrappedValue(std::numeric_limits<double>::infinity()));
    // Both refused writes return false and leave the cells' values, their old values and the store
    // as they were.
    EXPECT_FALSE(text.setWrappedValue("cut \xe2\x82"));
    EXPECT_EQ(number.wrappedValue(), 0.25);
    EXPECT_EQ(number.oldValue(), 0.5);
    EXPECT_EQ(text.wrappedValue(), "");
    EXPECT_FALSE(text.oldValue());
    EXPECT_EQ(Defaults::get(ratio), 0.25);
    EXPECT_TRUE(number.setWrappedValue(0.75)); // and later writes still reach the file
    EXPECT_TRUE(UserDefaults::standard().synchronize());
    // A separate store on the same configuration folder reads the synchronized file. This shows
    // that the refused writes did not stop a later write from being persisted.
    EXPECT_EQ(UserDefaults("com.noctavo.app", UserDefaults::configurationFolder()).object("ratio"),
              platform::defaults::PlistValue(0.75));
}

TEST(Setting, ReleasedCellIgnoresAScheduledDelivery) {
    const testsupport::SettingsScope settings;
    auto cell = std::make_unique<kelvara::Setting<int>>(level);
    writeFromAnotherProcess("level", 9);
    // The write above scheduled a delivery to this cell, so destroying the cell first tests that
    // the pending delivery is dropped.
    cell.reset();
    ExecutorDriver::shared().advance(20ms); // must not touch the released cell
    EXPECT_EQ(Defaults::get(level), 9);
}

TEST(DefaultsChangePublisher, ReportsOnlyRealChangesAfterSubscription) {
    const testsupport::SettingsScope settings;
    std::vector<KeyChange<int>> seen;
    auto token = kelvara::defaultsChangePublisher(level).sink(
        [&](const KeyChange<int>& c) { seen.push_back(c); });
    EXPECT_TRUE(seen.empty());
    Defaults::set(level, 0); // the value it already holds
    Defaults::set(level, 4);
    Defaults::set(level, 5);
    // Each record is {new, old}. The set to 0, the value already held, produces none.
    EXPECT_EQ(seen, (std::vector<KeyChange<int>>{{4, 0}, {5, 4}}));
}

TEST(DefaultsChangePublisher, ARecordEqualToThePreviousOneIsDropped) {
    const testsupport::SettingsScope settings;
    std::vector<KeyChange<int>> seen;
    auto token = kelvara::defaultsChangePublisher(level).sink(
        [&](const KeyChange<int>& c) { seen.push_back(c); });
    Defaults::set(level, 1);
    Defaults::withoutPropagation([] { Defaults::set(level, 0); }); // unheard
    Defaults::set(level, 1);                                       // the same record again
    Defaults::set(level, 2);
    // The unpropagated set to 0 is not reported. The next set to 1 would therefore yield {1, 0}
    // again, equal to the last record, and is dropped.
    EXPECT_EQ(seen, (std::vector<KeyChange<int>>{{1, 0}, {2, 1}}));
}

// Records each value speed publishes together with apply at that moment; watch keeps that
// subscription alive.
class Animations : public kelvara::ObservableSettings {
public:
    platform::reactive::Published<int> speed{1};
    std::vector<std::pair<int, bool>> sets; // value and `apply` at the time
    platform::reactive::AnyCancellable watch;
    void initObservers() override {}
};

TEST(ObservableSettings, WithoutApplyAlwaysEndsWithApplyOn) {
    Animations object;
    object.apply = false;
    bool during = true;
    // withoutApply turns apply off only for the closure and leaves it on afterwards, even though
    // it was off before.
    object.withoutApply([&] { during = object.apply; });
    EXPECT_FALSE(during);
    EXPECT_TRUE(object.apply);
}

TEST(ObservableSettings, BindingSetsThePropertyOnceForABurst) {
    const testsupport::SettingsScope settings;
    auto object = std::make_shared<Animations>();
    object->watch = object->speed.publisher().sink(
        [raw = object.get()](const int& v) { raw->sets.emplace_back(v, raw->apply); });
    // One-way binding with a 100 ms wait. Three writes 20 ms apart end as a single set of 3, made
    // while apply was off.
    kelvara::bind(object, level, &Animations::speed, false, 100ms);
    ExecutorDriver::shared().advance(200ms);
    object->sets.clear();
    writeFromAnotherProcess("level", 1);
    ExecutorDriver::shared().advance(20ms);
    writeFromAnotherProcess("level", 2);
    ExecutorDriver::shared().advance(20ms);
    writeFromAnotherProcess("level", 3);
    ExecutorDriver::shared().advance(200ms);
    EXPECT_EQ(object->sets, (std::vector<std::pair<int, bool>>{{3, false}}));
}

TEST(ObservableSettings, PropertyChangesReachTheStoreOnlyThroughThePublisher) {
    const testsupport::SettingsScope settings;
    auto readOnly = std::make_shared<Animations>();
    kelvara::bind(readOnly, level, &Animations::speed, false);
    ExecutorDriver::shared().runUntilIdle();
    // With the one-way binding, a change to the property never reaches the store.
    readOnly->speed = 7;
    ExecutorDriver::shared().advance(50ms);
    EXPECT_EQ(Defaults::get(level), 0);

    auto twoWay = std::make_shared<Animations>();
    kelvara::bind(twoWay, level, &Animations::speed, true);
    ExecutorDriver::shared().runUntilIdle();
    // With the two-way binding, the property's change is written to the store.
    twoWay->speed = 7;
    ExecutorDriver::shared().advance(50ms);
    EXPECT_EQ(Defaults::get(level), 7);
    EXPECT_EQ(ExecutorDriver::shared().pendingJobs(), 0u); // the exchange has settled
}

const Key<std::map<std::string, int>> points("points", {});

std::optional<platform::defaults::PlistValue> storedPoints() {
    return UserDefaults::standard().object("points");
}

// Encodes a map as the store holds it, so the comparisons below check the exact stored form.
platform::defaults::PlistValue dictionary(const std::map<std::string, int>& entries) {
    return platform::defaults::PlistCoding<std::map<std::string, int>>::encode(entries);
}

// An entry is written alone, and whatever another writer did to the key in between, the store
// ends up holding what the cell holds.
TEST(Setting, AnEntryIsWrittenAloneAndTheStoreAgreesWithTheCell) {
    const testsupport::SettingsScope settings;
    kelvara::Setting<std::map<std::string, int>> cell(points);
    const uint64_t changes = cell.changeCount();
    // Each entry write stores only that entry and adds one to changeCount, without setting
    // oldValue.
    EXPECT_TRUE(cell.setEntry("a", 1));
    EXPECT_TRUE(cell.setEntry("b", 2));
    EXPECT_EQ(storedPoints(), dictionary({{"a", 1}, {"b", 2}}));
    EXPECT_FALSE(cell.oldValue()) << "an entry's write keeps no old value";
    EXPECT_EQ(cell.changeCount(), changes + 2);

    kelvara::Setting<std::map<std::string, int>> other(points); // not told of the cell's writes
    // other replaces the stored value with {z:9} behind the cell's back. The cell's next entry
    // write leaves the store equal to the cell's whole value, so z is gone rather than merged.
    other.setWrappedValue({{"z", 9}});
    EXPECT_TRUE(cell.setEntry("c", 3));
    EXPECT_EQ(cell.wrappedValue(), (std::map<std::string, int>{{"a", 1}, {"b", 2}, {"c", 3}}));
    EXPECT_EQ(storedPoints(), dictionary(cell.wrappedValue()));

    UserDefaults::standard().setFromAnotherProcess(UserDefaults::Domain::Application, "points",
                                                   dictionary({{"y", 1}}));
    // After the delay the cell takes the other writer's map wholesale, dropping a, b and c, and
    // its count rises further.
    ExecutorDriver::shared().advance(20ms);
    EXPECT_EQ(cell.wrappedValue(), (std::map<std::string, int>{{"y", 1}}));
    EXPECT_GT(cell.changeCount(), changes + 3);
    EXPECT_TRUE(cell.setEntry("d", 4));
    // nullopt removes the entry, leaving only d.
    EXPECT_TRUE(cell.setEntry("y", std::nullopt));
    EXPECT_EQ(storedPoints(), dictionary({{"d", 4}}));
    EXPECT_EQ(Defaults::get(points), cell.wrappedValue());
}

// A cell that takes a value the store holds just as the cell would write it, at its creation
// or from another writer, writes its first entry alone, as it writes the next ones; one whose
// reading left an entry out writes the whole value, which takes that entry from the store.
TEST(Setting, TheFirstEntryIsWrittenAloneWhenTheStoreHoldsWhatTheCellHolds) {
    using platform::defaults::PlistValue;
    const PlistValue readable = dictionary({{"a", 1}});
    // The second entry is text, not an int, so reading this as the map leaves that entry out.
    const PlistValue leftOut = PlistValue::Dictionary{{"a", 1}, {"bad", "text"}};
    struct Case {
        const char* what;
        PlistValue atCreation;
        std::optional<PlistValue> fromAnotherWriter;
        bool alone;
    };
    const std::vector<Case> cases{
        {"read at creation", readable, {}, true},
        {"heard from another writer", dictionary({{"z", 0}}), readable, true},
        {"read at creation, an entry left out", leftOut, {}, false},
        {"heard from another writer, an entry left out", readable, leftOut, false},
    };
    auto& store = UserDefaults::standard();
    for (const auto& c : cases) {
        // Each case seeds the store before the cell is created, then may overwrite it before the
        // 20 ms delivery.
        store.setFromAnotherProcess(UserDefaults::Domain::Application, "points", c.atCreation);
        kelvara::Setting<std::map<std::string, int>> cell(points);
        if (c.fromAnotherWriter) {
            store.setFromAnotherProcess(UserDefaults::Domain::Application, "points",
                                        *c.fromAnotherWriter);
        }
        ExecutorDriver::shared().advance(20ms);
        EXPECT_TRUE(cell.setEntry("b", 2)) << c.what;
        EXPECT_EQ(cell.oldValue().has_value(), !c.alone) << c.what << ": a whole write keeps it";
        // Every case ends as {a:1, b:2}. A lone write adds b to a matching dictionary, and a whole
        // write replaces the dictionary, removing bad.
        EXPECT_EQ(storedPoints(), dictionary({{"a", 1}, {"b", 2}})) << c.what;
    }
    // This test opens no settings scope, so it removes the key it wrote itself.
    store.remove("points");
}

TEST(ObservableSettings, CrossingChangesSettleOnOneValue) {
    const testsupport::SettingsScope settings;
    Defaults::set(level, 2);
    auto object = std::make_shared<Animations>();
    kelvara::bind(object, level, &Animations::speed, true);
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(object->speed.get(), 2); // the store's value wins at binding time
    object->speed = 5;
    // The property's change and another process's write cross. After 50 ms nothing is pending and
    // property and store agree, whichever value won.
    writeFromAnotherProcess("level", 6);
    ExecutorDriver::shared().advance(50ms);
    EXPECT_EQ(ExecutorDriver::shared().pendingJobs(), 0u);
    EXPECT_EQ(object->speed.get(), Defaults::get(level));
}

TEST(ObservableSettings, TransformerWithoutFromNeverWrites) {
    const testsupport::SettingsScope settings;
    auto object = std::make_shared<Animations>();
    // Only the store-to-property direction is given. With a null reverse function, the binding
    // never writes, despite the two-way flag.
    kelvara::SettingTransformer<int, int> doubling{[](const int& v) { return v * 2; }, nullptr};
    kelvara::bind(object, level, &Animations::speed, true, std::nullopt, doubling);
    writeFromAnotherProcess("level", 4);
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(object->speed.get(), 8);
    object->speed = 3;
    ExecutorDriver::shared().advance(50ms);
    EXPECT_EQ(Defaults::get(level), 4);
}

} // namespace
