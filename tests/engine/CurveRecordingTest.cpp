#include "EngineFixture.hpp"
#include "platform/defaults/StorableValue.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/sim/SimulatedKeyboard.hpp"

#include <functional>
#include <set>
#include <vector>

using namespace noctavo;
using namespace noctavo::testing;
using platform::defaults::PlistValue;
using platform::defaults::UserDefaults;
using platform::keyboard::LayoutKey;
using platform::sim::SimulatedKeyboard;
namespace Defaults = platform::defaults::Defaults;

namespace {

// A key press records the point of the display under the pointer among the points of every
// display ever set apart from the master, and builds that display's curve again.
class CurveRecording : public EngineTest {
protected:
    DisplayID left = 0, right = 0;
    std::string leftUUID, rightUUID;

    void SetUp() override {
        EngineTest::SetUp();
        left = plug("LG Left");
        right = plug("LG Right");
        start();
        leftUUID = display(left)->uuid();
        rightUUID = display(right)->uuid();
        const auto frame = screenForDisplayID(right)->frame();
        desktop.movePointer({frame.midX(), frame.midY()});
    }
    void press(LayoutKey key) {
        SimulatedKeyboard::shared().press(key);
        settle();
    }
    static PlistValue::Dictionary stored() {
        auto value = UserDefaults::standard().object("brightnessSplineMapping");
        const auto* dictionary = value ? value->getIf<PlistValue::Dictionary>() : nullptr;
        return dictionary ? *dictionary : PlistValue::Dictionary{};
    }
    // Another process writes the settings; the engine's cells hear of it 10 ms later.
    static void storeFromAnotherProcess(const std::string& key, PlistValue value) {
        UserDefaults::standard().setFromAnotherProcess(UserDefaults::Domain::Application, key,
                                                       std::move(value));
        advance(20);
    }

    // The engine's curves agree with curves built afresh from what the settings hold: the
    // same displays, and the same level at every master level.
    static void expectCurvesFollowTheSettings(const std::string& context) {
        const auto& curves = DisplayManager::shared().brightnessSplines;
        const auto excluded = Defaults::get(SettingsKeys::displaysExcludedFromAll());
        size_t expected = 0;
        for (const auto& [uuid, point] : Defaults::get(SettingsKeys::brightnessSplineMapping())) {
            if (excluded.contains(uuid)) {
                EXPECT_FALSE(curves.contains(uuid)) << context << ": " << uuid << " is excluded";
                continue;
            }
            ++expected;
            auto curve = curves.find(uuid);
            ASSERT_NE(curve, curves.end()) << context << ": no curve for " << uuid;
            const CubicSpline fresh({{0, 0}, {point.average, point.target}, {1, 1}}, 0, 0);
            for (double master = 0; master <= 1; master += 0.125) {
                EXPECT_EQ(curve->second(master), fresh(master)) << context << " at " << master;
            }
        }
        EXPECT_EQ(curves.size(), expected) << context;
    }
};

TEST_F(CurveRecording, APressChangesOnlyItsDisplaysEntryInTheStoredForm) {
    storeFromAnotherProcess("brightnessSplineMapping",
                            PlistValue::Dictionary{{"A-OTHER", R"({"average":0.5,"target":0.25})"},
                                                   {leftUUID, R"({"average":1,"target":0.5})"}});
    press(LayoutKey::f1);
    auto before = stored();
    EXPECT_EQ(before.at(rightUUID), PlistValue(R"({"average":1,"target":0.9375})"));
    press(LayoutKey::f1);
    before[rightUUID] = R"({"average":1,"target":0.875})";
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(stored().at("A-OTHER"), PlistValue(R"({"average":0.5,"target":0.25})"));
    EXPECT_EQ(stored().at(leftUUID), PlistValue(R"({"average":1,"target":0.5})"));
    EXPECT_FLOAT_EQ(display(left)->brightness().get(), 1.0f);

    press(LayoutKey::f2);
    press(LayoutKey::f2); // back on the master: the entry goes
    before.erase(rightUUID);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(UserDefaults("com.noctavo.app", UserDefaults::configurationFolder())
                  .object("brightnessSplineMapping"),
              PlistValue(before));
}

// What another writer leaves in the store is written over whole at the next press, as the
// recording always did: an entry that does not decode disappears, whenever it came.
TEST_F(CurveRecording, AnEntryThatDoesNotDecodeGoesAtTheNextPress) {
    for (int round = 0; round < 2; ++round) {
        auto points = stored();
        points["BROKEN"] = R"({"average":0.5})";
        storeFromAnotherProcess("brightnessSplineMapping", points);
        press(round == 0 ? LayoutKey::f1 : LayoutKey::f2);
        EXPECT_FALSE(stored().contains("BROKEN")) << "round " << round;
        EXPECT_EQ(stored().contains(rightUUID), round == 0) << "round " << round;
    }
}

// An entry of the wrong type that another writer left among the points or the exclusions
// goes at the next write, alone: the others are written back with the change.
TEST_F(CurveRecording, AnEntryOfTheWrongTypeGoesAloneAtTheNextWrite) {
    const PlistValue other = R"({"average":0.5,"target":0.25})";
    storeFromAnotherProcess("brightnessSplineMapping",
                            PlistValue::Dictionary{{"A-OTHER", other}, {"ODD", 7}});
    storeFromAnotherProcess("displaysExcludedFromAll", PlistValue::Array{"X-OTHER", 7});
    press(LayoutKey::f1);
    display(left)->setExcluded(true);
    EXPECT_EQ(stored(), (PlistValue::Dictionary{{"A-OTHER", other},
                                                {rightUUID, R"({"average":1,"target":0.9375})"}}));
    std::multiset<std::string> excluded; // stored in no fixed order
    const auto value = UserDefaults::standard().object("displaysExcludedFromAll");
    const auto* items = value ? value->getIf<PlistValue::Array>() : nullptr;
    ASSERT_TRUE(items);
    for (const auto& item : *items) {
        excluded.insert(item.getIf<std::string>() ? *item.getIf<std::string>() : "not text");
    }
    EXPECT_EQ(excluded, (std::multiset<std::string>{leftUUID, "X-OTHER"}));
    Defaults::reset(SettingsKeys::brightnessSplineMapping());
    Defaults::reset(SettingsKeys::displaysExcludedFromAll());
    advance(20); // and the engine hears of it
}

// A press never loses its point because the settings are full: past the most points kept,
// the points of displays that are not attached make room, first in UUID order.
TEST_F(CurveRecording, APressKeepsItsPointWhenTheSettingsAreFull) {
    const std::string text = R"({"average":0.5,"target":0.25})";
    auto otherUUID = [](size_t i) {
        std::string digits = std::to_string(i);
        return "5EB1B1A0-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
    };
    size_t entryBytes = 0;
    platform::defaults::whyNotStorableEntry(otherUUID(0), text, entryBytes);
    // As many as the store takes under one key beside the left display's point; the pressed
    // display's point would not fit.
    const size_t storeFull = platform::defaults::StoreLimits::maxValueBytes / entryBytes - 1;
    const struct {
        const char* what;
        size_t others; // points of displays that are not attached
        size_t kept;   // of those, after the press
    } cases[]{
        {"at the most kept", maxStoredSplineMappings - 1, maxStoredSplineMappings - 2},
        {"as full as the store takes, from another writer", storeFull, maxStoredSplineMappings - 2},
    };
    for (const auto& c : cases) {
        PlistValue::Dictionary points{{leftUUID, text}};
        for (size_t i = 0; i < c.others; ++i) {
            points.emplace(otherUUID(i), text);
        }
        storeFromAnotherProcess("brightnessSplineMapping", points);
        ASSERT_EQ(stored().size(), c.others + 1) << c.what;
        press(LayoutKey::f1);
        const auto after = stored();
        EXPECT_TRUE(after.contains(rightUUID)) << c.what;
        EXPECT_TRUE(after.contains(leftUUID)) << c.what;
        EXPECT_EQ(after.size(), c.kept + 2) << c.what;
        size_t lastOthers = 0; // the points dropped are the first of the others
        for (size_t i = c.others - c.kept; i < c.others; ++i) {
            lastOthers += after.contains(otherUUID(i));
        }
        EXPECT_EQ(lastOthers, c.kept) << c.what;
        const auto& curves = DisplayManager::shared().brightnessSplines; // none for a point gone
        EXPECT_EQ(curves.size(), after.size()) << c.what;
        EXPECT_FALSE(curves.contains(otherUUID(0))) << c.what;
    }
    Defaults::reset(SettingsKeys::brightnessSplineMapping());
    advance(20); // and the engine hears of it
}

// After each press the display follows the curve the settings' points make, also when another
// writer changed the points or the exclusions since the last press.
TEST_F(CurveRecording, AfterEachPressTheCurvesAreThoseOfTheStoredPoints) {
    const std::vector<std::pair<const char*, std::function<void()>>> events{
        {"a first press", [] {}},
        {"another press", [] {}},
        {"another process stores the left display's point",
         [&] {
             auto points = stored();
             points[leftUUID] = R"({"average":0.75,"target":0.25})";
             storeFromAnotherProcess("brightnessSplineMapping", points);
         }},
        {"the panel resets the curves",
         [&] {
             Defaults::set(SettingsKeys::brightnessSplineMapping(), SplineMappings{});
             advance(20);
         }},
        {"the left display's point again",
         [&] {
             storeFromAnotherProcess(
                 "brightnessSplineMapping",
                 PlistValue::Dictionary{{leftUUID, R"({"average":0.5,"target":0.75})"}});
         }},
        {"another process excludes the left display",
         [&] { storeFromAnotherProcess("displaysExcludedFromAll", PlistValue::Array{leftUUID}); }},
        {"the pressed display is excluded", [&] { display(right)->setExcluded(true); }},
        {"and included again", [&] { display(right)->setExcluded(false); }},
    };
    for (const auto& [name, event] : events) {
        event();
        press(LayoutKey::f1);
        expectCurvesFollowTheSettings(name);
    }
    EXPECT_TRUE(DisplayManager::shared().brightnessSplines.contains(rightUUID));
}

} // namespace
