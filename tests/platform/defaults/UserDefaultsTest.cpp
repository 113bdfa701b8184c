/*
 * Exercises a settings store that keeps one application's values in a ".json" file in the
 * configuration folder. Values survive a reopen; lookups fall from the application's own values to
 * the global domain to registered defaults; an unreadable file or entry is moved aside or dropped
 * with a log line. Typed keys and change subscriptions report values as they change, and refused
 * writes, including single dictionary entries, leave everything as it was. Each test opens stores
 * for "com.test.app" through the fixture, and some hold the background writer with a StepHook to
 * watch when saves happen.
 */
#include "platform/defaults/Key.hpp"
#include "platform/defaults/StorableValue.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/runtime/StepHook.hpp"
#include "platform/runtime/Termination.hpp"
#include "tests/support/LoggedTexts.hpp"
#include "tests/support/OwnProcess.hpp"

#include <atomic>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace platform::defaults;
using Domain = UserDefaults::Domain;

namespace {

// Every test shares the one configuration folder rather than a folder of its own, so cleanup has
// to pick out this store's files by name.
class UserDefaultsTest : public ::testing::Test {
protected:
    std::filesystem::path folder = UserDefaults::configurationFolder();
    std::filesystem::path appFile = folder / "com.test.app.json";
    std::unique_ptr<UserDefaults> open() {
        return std::make_unique<UserDefaults>("com.test.app", folder);
    }
    // The folder is created first because no store may have saved into it yet when a test writes
    // the file by hand.
    void writeFile(const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(appFile) << text;
    }
    // The test's store leaves its file, and what it moved aside, in the shared folder.
    void TearDown() override {
        // A prefix match catches the file itself and anything set beside it under a longer name,
        // such as "com.test.app.json.bad" or "com.test.app.json.tmp".
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with(appFile.filename().string()))
                std::filesystem::remove(entry.path());
        }
    }
};

TEST_F(UserDefaultsTest, ValuesOfEveryKindSurviveAReopen) {
    PlistValue::Dictionary nested{{"average", 0.5}, {"flag", true}};
    const std::vector<std::pair<std::string, PlistValue>> values{
        {"bool", true},
        {"int", int64_t{-42}},
        {"double", 1.0},
        {"string", "Écran"},
        {"data", Data{{0, 255, 16}}},
        {"date", Date{1'767'225'600.25}},
        {"array", PlistValue::Array{1, "two", 3.5}},
        {"dictionary", nested},
    };
    {
        // The store is destroyed at the end of this block, and the reopen below expects every
        // value back, so the store's end must leave them on disk.
        auto store = open();
        for (const auto& [key, value] : values)
            store->set(key, value);
    }
    auto reopened = open();
    for (const auto& [key, value] : values) {
        EXPECT_EQ(reopened->object(key), value) << key;
    }
    // A save may leave no ".tmp" file behind once it has finished.
    EXPECT_FALSE(std::filesystem::exists(appFile.string() + ".tmp"));
}

TEST_F(UserDefaultsTest, LookupOrderIsApplicationThenGlobalThenRegistration) {
    auto store = open();
    store->registerDefault("k", 1);
    EXPECT_EQ(store->object("k"), PlistValue(1));
    // This stands in for another process writing the global domain; the value outranks the
    // registered 1.
    store->setFromAnotherProcess(Domain::Global, "k", 2);
    EXPECT_EQ(store->object("k"), PlistValue(2));
    store->set("k", 3);
    EXPECT_EQ(store->object("k"), PlistValue(3));
    // Removing the application's own value uncovers the global 2, not the registered 1.
    store->remove("k");
    EXPECT_EQ(store->object("k"), PlistValue(2));
    // The global domain's file is the process's own store's too: give it back as it was.
    store->setFromAnotherProcess(Domain::Global, "k", std::nullopt);
}

TEST_F(UserDefaultsTest, BadFilesLeaveTheStoreOnItsDefaults) {
    // The last case is an empty file, which counts as unreadable just like the others.
    const std::vector<std::string> badContents{R"({"launchCount": 3, "hideMenu)", // cut short
                                               "\x01\x02garbage\xff",             // garbage
                                               R"([1, 2, 3])", // not a dictionary
                                               ""};
    for (const auto& content : badContents) {
        writeFile(content);
        platform::log::SystemLog::shared().clearCaptured();
        auto store = open();
        store->registerDefault("launchCount", 0);
        EXPECT_EQ(store->object("launchCount"), PlistValue(0));
        // Each bad file is moved aside as ".bad", and exactly one line is logged for it.
        EXPECT_TRUE(std::filesystem::exists(appFile.string() + ".bad"));
        EXPECT_EQ(testsupport::loggedTexts().size(), 1u);
        // After a bad file, the store still writes a fresh file that a new store reads back.
        store->set("launchCount", 1); // and it still saves
        EXPECT_TRUE(store->synchronize());
        EXPECT_EQ(open()->object("launchCount"), PlistValue(1));
        std::filesystem::remove(appFile);
    }
}

// Numbers beyond a double, at the top and inside a dictionary and a list: each costs its own
// entry, logged with where it was, and the file stays where it is with everything else.
TEST_F(UserDefaultsTest, ANumberBeyondADoubleCostsOnlyItsEntry) {
    // A folder of its own keeps this file from being read alongside other tests' files, and lets
    // remove_all clear it at the end.
    const auto own = folder / "numbers"; // no other test's files beside it
    const auto file = own / "com.test.app.json";
    std::filesystem::create_directories(own);
    // 1e999, 1e400, -1e999 and 2e308 all lie beyond the largest double, which is about 1.8e308, so
    // none of them can be read.
    std::ofstream(file)
        << (R"({"adaptLuminance": true, "brightnessStep": 1e999, "launchCount": 1e400,)"
            R"( "hideMenubarIcon": true, "level": -1e999,)"
            R"( "brightnessSplineMapping": {"A": "{\"average\":0.5,\"target\":0.25}", "B": 1e999},)"
            R"( "displaysExcludedFromAll": ["A", 2e308, "C"]})");
    auto openOwn = [&] { return std::make_unique<UserDefaults>("com.test.app", own); };
    platform::log::SystemLog::shared().clearCaptured();
    // What survives: the three unreadable top-level keys are gone, "B" is dropped from the
    // mapping, and index 1 is dropped from the list, which shrinks to ["A", "C"].
    const PlistValue::Dictionary kept{
        {"adaptLuminance", true},
        {"hideMenubarIcon", true},
        {"brightnessSplineMapping",
         PlistValue::Dictionary{{"A", R"({"average":0.5,"target":0.25})"}}},
        {"displaysExcludedFromAll", PlistValue::Array{"A", "C"}}};
    {
        auto store = openOwn();
        EXPECT_EQ(store->dictionaryRepresentation(), kept);
        // No ".bad" file appears, because the file as a whole parsed and only single values were
        // dropped.
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
        std::vector<std::string> logged;
        for (const auto& text : testsupport::loggedTexts()) {
            // Only the text from " holds " onward is compared, so the start of each line does not
            // matter; nested places are given as "/B" for a dictionary entry and "/1" for a list
            // index.
            if (const auto holds = text.find(" holds "); holds != std::string::npos) {
                logged.push_back(text.substr(holds));
            }
        }
        EXPECT_EQ(logged,
                  (std::vector<std::string>{
                      R"( holds an unreadable value for "brightnessStep"; the key reads as unset)",
                      R"( holds an unreadable value for "launchCount"; the key reads as unset)",
                      R"( holds an unreadable value for "level"; the key reads as unset)",
                      R"( holds an unreadable value for "brightnessSplineMapping" at /B; that )"
                      "entry is left out",
                      R"( holds an unreadable value for "displaysExcludedFromAll" at /1; that )"
                      "entry is left out"}));
        // Destroying the store after this write rewrites the file, which must keep the surviving
        // entries and not bring back the dropped ones.
        store->set("launchCount", 2);
    }
    auto expected = kept;
    expected["launchCount"] = 2;
    EXPECT_EQ(openOwn()->dictionaryRepresentation(), expected);
    std::filesystem::remove_all(own);
}

// A typed key falls back to its default when the stored value is the wrong type: "yes" is not a
// bool, so it reads as true, and 2.5 is not an int, so it reads as 7.
TEST_F(UserDefaultsTest, StoredValueOfTheWrongTypeReadsAsTheDefault) {
    auto store = open();
    Key<bool> flag("flag", true, store.get());
    Key<int> count("count", 7, store.get());
    store->set("flag", "yes");
    store->set("count", 2.5);
    EXPECT_TRUE(Defaults::get(flag));
    EXPECT_EQ(Defaults::get(count), 7);
}

TEST_F(UserDefaultsTest, TypedKeyRegistersItsDefaultOnFirstUse) {
    auto store = open();
    Key<double> level("level", 0.75, store.get());
    // Creating a Key does not register its default; the first Defaults::get does.
    EXPECT_FALSE(store->isRegistered("level"));
    EXPECT_EQ(Defaults::get(level), 0.75);
    EXPECT_EQ(store->object("level"), PlistValue(0.75));
    Defaults::set(level, 0.5);
    EXPECT_EQ(Defaults::get(level), 0.5);
}

TEST_F(UserDefaultsTest, ChangeRecordsCarryNewAndOldValue) {
    auto store = open();
    Key<int> count("count", 0, store.get());
    std::vector<KeyChange<int>> seen;
    // Passing true makes the subscription report the current value at once, which is the {0, 0}
    // record; each record is {new, old}.
    auto token =
        Defaults::publisher(count, true).sink([&](const KeyChange<int>& c) { seen.push_back(c); });
    Defaults::set(count, 5);
    // A write of the same value is not announced, so the next record's old value is still 5.
    Defaults::set(count, 5); // unchanged: not announced
    store->setFromAnotherProcess(Domain::Application, "count", 6);
    // The change from another process is reported too, with 5 as its old value.
    EXPECT_EQ(seen, (std::vector<KeyChange<int>>{{0, 0}, {5, 0}, {6, 5}}));
}

TEST_F(UserDefaultsTest, WritesInsideTheScopeNotifyNoSubscriberOfThisProcess) {
    auto store = open();
    int heard = 0;
    auto token = store->changes("k", false).sink([&](const UserDefaults::Change&) { ++heard; });
    store->withoutNotifications([&] { store->set("k", 1); });
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(store->object("k"), PlistValue(1));
    // Silencing applies only to the thread running the scope, so this write from another thread is
    // heard.
    std::thread([&] { store->set("k", 2); }).join(); // another thread is outside the scope
    EXPECT_EQ(heard, 1);
    // A change from another process is heard even inside the scope.
    store->withoutNotifications([&] { store->setFromAnotherProcess(Domain::Application, "k", 3); });
    EXPECT_EQ(heard, 2);
}

} // namespace

namespace {

// A value that cannot be saved is refused before anything changes, and saving goes on.
TEST_F(UserDefaultsTest, ARefusedValueChangesNothingAndLaterSavesGoOn) {
    auto store = open();
    store->set("name", "before");
    int heard = 0;
    auto token = store->changes("name", false).sink([&](const UserDefaults::Change&) { ++heard; });
    platform::log::SystemLog::shared().clearCaptured();
    // The three refusals are a string that is not UTF-8, a NaN, and an infinite number nested in a
    // list.
    for (const PlistValue& bad : {PlistValue("bad \xff"), PlistValue(std::nan("")),
                                  PlistValue(PlistValue::Array{HUGE_VAL})}) {
        EXPECT_FALSE(store->set("name", bad));
        EXPECT_FALSE(store->setFromAnotherProcess(Domain::Application, "name", bad));
    }
    // Each bad value is logged once per call, twice per value, which makes 3 × 2 = 6 lines.
    EXPECT_EQ(testsupport::loggedTexts().size(), 6u);
    EXPECT_EQ(store->object("name"), PlistValue("before"));
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(store->set("name", "after"));
    EXPECT_TRUE(store->synchronize());
    EXPECT_EQ(open()->object("name"), PlistValue("after"));
}

// The writing thread never waits for the disk: the file appears later, on its own. The test
// holds the background save until it has seen the write return without the file.
TEST_F(UserDefaultsTest, WritesReachTheFileInTheBackground) {
    std::atomic<bool> saving = false, letGo = false;
    // The hook blocks the background save until the test sets letGo, so the write below can be
    // seen returning before any file exists.
    const platform::runtime::StepHook<DebouncedWriter::Step> hold([&](auto) {
        saving = true;
        saving.notify_all();
        letGo.wait(false);
        return 0;
    });
    auto store = open();
    store->set("k", 1);
    EXPECT_FALSE(std::filesystem::exists(appFile)) << "the write waited for the save";
    saving.wait(false);
    letGo = true;
    letGo.notify_all();
    // Nothing signals that the save is done, so the test polls for the file.
    while (!std::filesystem::exists(appFile)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(open()->object("k"), PlistValue(1));
}

} // namespace

namespace {

using Dictionary = PlistValue::Dictionary;

// One entry of a stored dictionary changes in place, as writing the whole dictionary would
// change it, while nobody else wrote the key since the writer's own last write.
TEST_F(UserDefaultsTest, OneEntryOfAStoredDictionaryChangesInPlace) {
    auto store = open();
    store->set("points", Dictionary{{"a", "1"}, {"b", "2"}});
    // The write count acts as a version: setEntry succeeds only if it is given the current count,
    // and it returns the new count.
    const uint64_t written = store->writeCount("points");
    std::vector<UserDefaults::Change> heard;
    auto token = store->changes("points", false).sink([&](const auto& c) { heard.push_back(c); });

    const auto changed = store->setEntry("points", written, "b", PlistValue("3"));
    ASSERT_EQ(changed, written + 1);
    EXPECT_EQ(store->writeCount("points"), written + 1);
    EXPECT_EQ(store->object("points"), PlistValue(Dictionary{{"a", "1"}, {"b", "3"}}));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].oldValue, PlistValue(Dictionary{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(heard[0].newValue, PlistValue(Dictionary{{"a", "1"}, {"b", "3"}}));

    // A stale count is refused, even for a new entry "c".
    EXPECT_FALSE(store->setEntry("points", written, "c", PlistValue("4"))) << "a count gone by";
    // Setting an entry to the value it already has returns the same count, without an increment or
    // an announcement.
    EXPECT_EQ(store->setEntry("points", *changed, "b", PlistValue("3")), changed) << "unchanged";
    store->withoutNotifications(
        [&] { EXPECT_EQ(store->setEntry("points", *changed, "a", std::nullopt), *changed + 1); });
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(store->object("points"), PlistValue(Dictionary{{"b", "3"}}));

    EXPECT_FALSE(store->setEntry("absent", 0, "a", PlistValue("1")));
    store->set("number", 1);
    // setEntry is refused for a missing key and for a value that is not a dictionary.
    EXPECT_FALSE(store->setEntry("number", store->writeCount("number"), "a", PlistValue("1")));
    EXPECT_TRUE(store->synchronize());
    EXPECT_EQ(open()->object("points"), PlistValue(Dictionary{{"b", "3"}}));
}

// An entry is refused for whatever would make the whole dictionary refused, also one read
// from the file, and the dictionary stays as it was.
TEST_F(UserDefaultsTest, AnEntryIsRefusedAsTheWholeDictionaryWouldBe) {
    // "big" starts 100 bytes under the limit, so the 200-byte entry below goes over it, while the
    // later one-byte entry still fits.
    const std::string nearlyFull(StoreLimits::maxValueBytes - 100, 'x');
    // Removing "b" from "tagged" would leave "$date" as its only key, which is the lone-tag case.
    writeFile(R"({"big": {"text": ")" + nearlyFull + R"("}, "tagged": {"$date": 1, "b": 2}})");
    auto store = open();
    struct Case {
        const char* name;
        const char* key;
        std::string entry;
        std::optional<PlistValue> value;
    };
    const std::vector<Case> cases{
        {"an entry that is not UTF-8", "tagged", "bad \xff", PlistValue(1)},
        {"a number that is not finite", "tagged", "n", PlistValue(HUGE_VAL)},
        {"a lone key that names a tag", "tagged", "b", std::nullopt},
        {"beyond the size limit", "big", "more", PlistValue(std::string(200, 'y'))},
    };
    for (const auto& c : cases) {
        const auto before = store->object(c.key);
        platform::log::SystemLog::shared().clearCaptured();
        // Every case must be refused, leave the value as it was, and log exactly one line.
        EXPECT_FALSE(store->setEntry(c.key, store->writeCount(c.key), c.entry, c.value)) << c.name;
        EXPECT_EQ(store->object(c.key), before) << c.name;
        EXPECT_EQ(testsupport::loggedTexts().size(), 1u) << c.name;
    }
    // After the refusals, entries that fit are still accepted into the same dictionaries.
    EXPECT_TRUE(store->setEntry("big", store->writeCount("big"), "more", PlistValue("y")));
    EXPECT_TRUE(store->setEntry("tagged", store->writeCount("tagged"), "c", PlistValue(3)));
}

} // namespace

namespace {

// The program's store takes its last save at the process's end: a file that went bad after the
// last save (a hand edit saved half way, then quit) costs the next start no setting.
TEST(StandardStore, TheEndPutsEveryValueInThePlaceOfAFileGoneBad) {
    // The standard store and its end hooks are run inside a process of their own.
    testsupport::inProcessOfItsOwn([] {
        auto& store = UserDefaults::standard();
        const auto folder = UserDefaults::configurationFolder();
        store.set("launchCount", 3);
        ASSERT_TRUE(store.synchronize());
        // The file is spoiled after the last successful save; the end hooks must write launchCount
        // 3 back over it and move the spoiled file aside as ".bad".
        std::ofstream(folder / "com.noctavo.app.json") << R"({"launchCount": 3, "hideMe)";
        platform::runtime::Termination::runEndHooks();
        EXPECT_EQ(UserDefaults("com.noctavo.app", folder).object("launchCount"), PlistValue(3));
        EXPECT_TRUE(std::filesystem::exists(folder / "com.noctavo.app.json.bad"));
    });
}

} // namespace
