/*
 * Tests how typed settings keys map to stored preference values. Each test opens a SettingsScope,
 * reads and writes through Defaults::get and Defaults::set, and checks the raw plist values
 * through the store helper. A curve mapping is a dictionary from display UUID to compact JSON text
 * holding average and target. Excluded displays are an array of strings that is read as a set.
 * Entries that fail to decode, or that have the wrong type, are dropped one at a time and logged
 * once each. The function-key preference is read from the global domain and falls back to the
 * application's view.
 */
#include "engine/SettingsKeys.hpp"

#include "platform/log/SystemLog.hpp"
#include "tests/support/LoggedTexts.hpp"
#include "tests/support/OwnProcess.hpp"
#include "tests/support/SettingsScope.hpp"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace noctavo;
using platform::defaults::PlistValue;
using platform::defaults::UserDefaults;
namespace Defaults = platform::defaults::Defaults;

namespace {

// Shorthand for the standard store, where the tests read and write keys in their raw form.
UserDefaults& store() {
    return UserDefaults::standard();
}

TEST(SettingsKeys, FreshDomainReadsTheDefaults) {
    const testsupport::SettingsScope settings;
    EXPECT_FALSE(Defaults::get(SettingsKeys::adaptLuminance()));
    EXPECT_FALSE(Defaults::get(SettingsKeys::useOnlyOverlay()));
    EXPECT_TRUE(Defaults::get(SettingsKeys::brightnessKeysEnabled()));
    EXPECT_FALSE(Defaults::get(SettingsKeys::brightnessKeysAllMonitors()));
    EXPECT_TRUE(Defaults::get(SettingsKeys::brightnessSplineMapping()).empty());
    EXPECT_TRUE(Defaults::get(SettingsKeys::displaysExcludedFromAll()).empty());
    EXPECT_FALSE(Defaults::get(SettingsKeys::fnState()));
    // A plain read of the domain sees the registered default once the key exists.
    EXPECT_EQ(store().object("brightnessKeysEnabled"), PlistValue(true));
}

TEST(SettingsKeys, CurvePointsAreStoredAsCompactJSONText) {
    const testsupport::SettingsScope settings;
    // Numbers are written in their shortest text, so the target 1.0 is stored as 1.
    Defaults::set(SettingsKeys::brightnessSplineMapping(),
                  SplineMappings{{"A-UUID", {0.5f, 0.25f}}, {"B-UUID", {0.1f, 1.0f}}});
    EXPECT_EQ(store().object("brightnessSplineMapping"),
              PlistValue(PlistValue::Dictionary{{"A-UUID", R"({"average":0.5,"target":0.25})"},
                                                {"B-UUID", R"({"average":0.1,"target":1})"}}));
    auto read = Defaults::get(SettingsKeys::brightnessSplineMapping());
    // Reading back decodes the JSON text into the float fields.
    EXPECT_EQ(read.at("B-UUID").average, 0.1f);
}

TEST(SettingsKeys, EmptyMappingIsWrittenNotRemoved) {
    const testsupport::SettingsScope settings;
    // An empty mapping is stored as an empty dictionary in the application's own domain, not as a
    // missing key.
    Defaults::set(SettingsKeys::brightnessSplineMapping(), SplineMappings{});
    EXPECT_EQ(store().object(UserDefaults::Domain::Application, "brightnessSplineMapping"),
              PlistValue(PlistValue::Dictionary{}));
}

// Each point that does not decode is dropped alone, and said once however often it is read.
TEST(SettingsKeys, StoredCurvePointsThatDoNotDecodeAreDropped) {
    const testsupport::SettingsScope settings;
    platform::log::SystemLog::shared().clearCaptured();
    store().set("brightnessSplineMapping",
                PlistValue::Dictionary{
                    {"good", R"({"average":0.5,"target":0.25})"},
                    {"reversed", R"({"target":0.75,"average":0.25})"},
                    {"lacksTarget", R"({"average":0.5})"},
                    {"notJSON", "average=0.5"},
                    {"outOfRange", R"({"average":0.5,"target":7})"},
                    {"negative", R"({"average":-0.5,"target":0.2})"},
                    {"huge", R"({"average":0.5,"target":1e60})"},
                    {"trailingValue", R"({"average":0.5,"target":0.2}, 1)"},
                    {"twoPoints", R"({"average":0.5,"target":0.2},{"average":0.1,"target":0.1})"},
                });
    // Only good and reversed survive, since key order inside the JSON does not matter. A missing
    // field, text that is not JSON, a target of 7, a negative average, a value too large for a
    // float, or text after the object each drop that entry.
    auto read = Defaults::get(SettingsKeys::brightnessSplineMapping());
    EXPECT_EQ(read, (SplineMappings{{"good", {0.5f, 0.25f}}, {"reversed", {0.25f, 0.75f}}}));
    Defaults::get(SettingsKeys::brightnessSplineMapping()); // read again: said already
    const auto logged = testsupport::loggedTexts();
    std::vector<std::string> expected;
    // Messages come in key order, each naming its entry by a JSON-pointer path, and the second
    // read adds none.
    for (const char* at : {"/huge", "/lacksTarget", "/negative", "/notJSON", "/outOfRange",
                           "/trailingValue", "/twoPoints"}) {
        expected.push_back("the setting \"brightnessSplineMapping\" holds an unreadable value at " +
                           std::string(at) + "; that entry is left out");
    }
    EXPECT_EQ(logged, expected);
}

TEST(SettingsKeys, CurveMappingOfTheWrongShapeReadsEmpty) {
    const testsupport::SettingsScope settings;
    // A plain string, a dictionary whose only value is not a string, and an empty array all read
    // as an empty mapping.
    for (const PlistValue& bad :
         {PlistValue("text"), PlistValue(PlistValue::Dictionary{{"A", 0.5}}),
          PlistValue(PlistValue::Array{})}) {
        store().set("brightnessSplineMapping", bad);
        EXPECT_TRUE(Defaults::get(SettingsKeys::brightnessSplineMapping()).empty());
    }
}

TEST(SettingsKeys, NonFiniteCurvePointIsLeftOutOfTheWrite) {
    const testsupport::SettingsScope settings;
    // The NaN point is reported on standard output and left out of the write, so one entry is read
    // back.
    testing::internal::CaptureStdout();
    Defaults::set(SettingsKeys::brightnessSplineMapping(),
                  SplineMappings{{"ok", {0.5f, 0.5f}}, {"nan", {NAN, 0.5f}}});
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nan"), std::string::npos);
    EXPECT_EQ(Defaults::get(SettingsKeys::brightnessSplineMapping()).size(), 1u);
}

TEST(SettingsKeys, ExcludedDisplaysAreAnArrayOfStrings) {
    const testsupport::SettingsScope settings;
    // Duplicates collapse in the set. A lone string in place of an array reads as empty, and an
    // empty set is written as an empty array.
    store().set("displaysExcludedFromAll", PlistValue::Array{"U1", "U1", "U2"});
    EXPECT_EQ(Defaults::get(SettingsKeys::displaysExcludedFromAll()),
              (std::set<std::string>{"U1", "U2"}));
    store().set("displaysExcludedFromAll", "U1");
    EXPECT_TRUE(Defaults::get(SettingsKeys::displaysExcludedFromAll()).empty());
    Defaults::set(SettingsKeys::displaysExcludedFromAll(), std::set<std::string>{});
    EXPECT_EQ(store().object("displaysExcludedFromAll"), PlistValue(PlistValue::Array{}));
}

// One entry of the wrong type in a stored collection is left out alone, and said so once
// however often it is read; the others are read as they are.
TEST(SettingsKeys, AnEntryOfTheWrongTypeInACollectionIsLeftOutAlone) {
    const testsupport::SettingsScope settings;
    const std::string point = R"({"average":0.5,"target":0.25})";
    platform::log::SystemLog::shared().clearCaptured();
    // Entries are dropped one at a time. The number 7 and an array are the wrong type for a curve,
    // and 7 and true are the wrong type for a display UUID.
    store().set("brightnessSplineMapping", PlistValue::Dictionary{{"A-UUID", point},
                                                                  {"ODD", 7},
                                                                  {"a/b", PlistValue::Array{point}},
                                                                  {"Z-UUID", point}});
    store().set("displaysExcludedFromAll", PlistValue::Array{"U1", 7, "U2", true, "U1"});
    EXPECT_EQ(Defaults::get(SettingsKeys::brightnessSplineMapping()),
              (SplineMappings{{"A-UUID", {0.5f, 0.25f}}, {"Z-UUID", {0.5f, 0.25f}}}));
    EXPECT_EQ(Defaults::get(SettingsKeys::displaysExcludedFromAll()),
              (std::set<std::string>{"U1", "U2"}));
    Defaults::get(SettingsKeys::brightnessSplineMapping()); // read again: said already
    const auto logged = testsupport::loggedTexts();
    auto wrongType = [](const std::string& key, const std::string& at) {
        return "the setting \"" + key + "\" holds a value of the wrong type at " + at +
               "; that entry is left out";
    };
    // Paths use JSON-pointer escaping, so the key a/b becomes /a~1b, and array entries are named
    // by their index.
    EXPECT_EQ(logged, (std::vector<std::string>{wrongType("brightnessSplineMapping", "/ODD"),
                                                wrongType("brightnessSplineMapping", "/a~1b"),
                                                wrongType("displaysExcludedFromAll", "/1"),
                                                wrongType("displaysExcludedFromAll", "/3")}));
}

TEST(SettingsKeys, FunctionKeyPreferenceComesFromTheGlobalPreferences) {
    const testsupport::SettingsScope settings;
    store().set("com.apple.keyboard.fnState", true); // the application's own domain is not read
    EXPECT_FALSE(Defaults::get(SettingsKeys::fnState()));
    // Only a write into the global domain, made as if by another process, is seen.
    store().setFromAnotherProcess(UserDefaults::Domain::Global, "com.apple.keyboard.fnState", true);
    EXPECT_TRUE(Defaults::get(SettingsKeys::fnState()));
}

// The global suite cannot be opened when its file cannot be read (here a folder stands in
// its place): the key is read from the application's view instead.
// The store opens the global preferences once, when it is made: the test is a process of its own.
TEST(SettingsKeys, TheFunctionKeyPreferenceFallsBackToTheStandardDomain) {
    // Runs in a fresh process so that the store is made after the folder blocks the global file.
    testsupport::inProcessOfItsOwn([&] {
        std::filesystem::create_directory(UserDefaults::configurationFolder() /
                                          ".GlobalPreferences.json");
        EXPECT_FALSE(Defaults::get(SettingsKeys::fnState())); // normally its default
        store().set("com.apple.keyboard.fnState", true);
        EXPECT_TRUE(Defaults::get(SettingsKeys::fnState()));
        // The value lands in the application domain, and the global domain stays without the key.
        EXPECT_FALSE(store().object(UserDefaults::Domain::Global, "com.apple.keyboard.fnState"));
    });
}

} // namespace
