#include "EngineFixture.hpp"
#include "engine/LastBrightness.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/log/SystemLog.hpp"
#include "tests/support/OwnProcess.hpp"

#include <functional>

using namespace noctavo;
using namespace noctavo::testing;
using namespace std::chrono_literals;
using platform::defaults::UserDefaults;
using platform::log::LogType;
using platform::log::SystemLog;
namespace Defaults = platform::defaults::Defaults;

namespace {

class Rebuild : public EngineTest {
protected:
    static SplineMappings stored() {
        return Defaults::get(SettingsKeys::brightnessSplineMapping());
    }
};

TEST_F(Rebuild, TheFirstLaunchWritesNoCurves) {
    plug("LG One");
    auto& manager = start();
    manager.reconfigure(); // a launch rebuilds more than once
    settle();
    advance(1000);
    EXPECT_FALSE(UserDefaults::standard().object(UserDefaults::Domain::Application,
                                                 "brightnessSplineMapping"));
}

// The curve (0.5, 0.25) was learnt in an earlier launch. No rebuild, at launch or later,
// may take the restored level for the user's: the curve stays as it was. The launch is the
// making of the display manager, once in a process: the test is a process of its own.
TEST_F(Rebuild, ALearntCurveSurvivesTheLaunchAndEveryLaterRebuild) {
    testsupport::inProcessOfItsOwn([&] {
        const auto id = plug("LG One");
        const auto other = plug("LG Two");
        const SplineMapping learnt{0.5f, 0.25f};
        Defaults::set(SettingsKeys::brightnessSplineMapping(),
                      SplineMappings{{displayUUID(id), learnt}});
        auto& manager = start();

        const std::vector<std::pair<const char*, std::function<void()>>> events{
            {"the launch's next rebuild", [] {}},
            {"sleep and wake", [&] { desktop.sleep(1h); }},
            {"another display unplugged", [&] { desktop.unplugDisplay(other); }},
            {"another display plugged", [&] { plug("DELL"); }},
        };
        for (const auto& [name, event] : events) {
            manager.setBrightness(0.7f); // the display sits on its curve, away from the master
            const float onTheCurve = display(id)->brightness().get();
            ASSERT_NE(onTheCurve, 0.7f);
            advance(300);
            event();
            manager.reconfigure();
            settle();
            advance(1000);
            EXPECT_FLOAT_EQ(display(id)->brightness().get(), onTheCurve) << name;
            EXPECT_EQ(stored(), (SplineMappings{{display(id)->uuid(), learnt}})) << name;
            manager.setBrightness(0.5f);
            EXPECT_FLOAT_EQ(display(id)->brightness().get(), 0.25f) << name;
            advance(300);
        }
    });
}

TEST_F(Rebuild, ALevelSetInTheSameJobAsTheRebuildComesBack) {
    const auto gamma = plug("LG One");
    const auto overlayID = plug("AirPlay TV");
    auto& manager = start();
    display(gamma)->setBrightness(0.4f);
    display(overlayID)->setBrightness(0.6f);
    manager.reconfigure(); // before the record of the change has run
    settle();
    advance(20);
    EXPECT_FLOAT_EQ(display(gamma)->brightness().get(), 0.4f);
    EXPECT_FLOAT_EQ(display(overlayID)->brightness().get(), 0.6f);
    ASSERT_TRUE(overlay(overlayID));
    EXPECT_NEAR(overlay(overlayID)->contentView()->alphaValue(), 0.01 + 0.84 * 0.4, 1e-6);
}

TEST_F(Rebuild, AWakeRestoresEveryDisplayInListOrder) {
    const std::vector<DisplayID> ids{plug("LG One"), plug("AirPlay TV"), plug("LG Three")};
    auto& manager = start();
    for (DisplayID id : ids) {
        display(id)->setBrightness(0.5f);
    }
    settle();
    desktop.sleep(1h);
    manager.reconfigure();
    std::vector<DisplayID> restored;
    platform::reactive::CancellableSet subscriptions;
    for (const auto& d : manager.online().get()) {
        subscriptions.insert(d->brightness().publisher().dropFirst().sink(
            [&restored, id = d->id()](const float&) { restored.push_back(id); }));
    }
    EXPECT_TRUE(restored.empty()) << "the restores run after the rebuild returned";
    settle();
    EXPECT_EQ(restored, ids);
}

// A display's unreadable table is reported once in a process: the test is a process of its own.
TEST_F(Rebuild, AnUnreadableTableIsReportedOncePerDisplay) {
    testsupport::inProcessOfItsOwn([&] {
        platform::sim::DisplaySetup unreadable;
        unreadable.name = "LG Broken";
        unreadable.gammaReadable = false;
        const auto first = desktop.plugDisplay(unreadable);
        desktop.plugDisplay(unreadable);
        auto& manager = start();
        manager.reconfigure();
        manager.reconfigure();
        settle();
        EXPECT_EQ(loggedStartingWith("Gamma table unreadable"), 2u);

        // Dimming it (through the overlay) leaves its table alone and says nothing more.
        const auto before = desktop.displayServices().currentTable(first);
        SystemLog::shared().clearCaptured();
        display(first)->setBrightness(0.5f);
        display(first)->setGamma(0.25);
        settle();
        EXPECT_EQ(desktop.displayServices().currentTable(first), before);
        EXPECT_FALSE(display(first)->lastGammaTable());
        EXPECT_TRUE(SystemLog::shared().captured().empty());
    });
}

TEST(LastBrightness, KeepsTheMostRecentlyRecordedDisplays) {
    LastBrightness last(3);
    last.record("a", 0.1f);
    last.record("b", 0.2f);
    last.record("c", 0.3f);
    last.record("a", 0.4f); // recorded again: now the most recent
    last.record("d", 0.5f); // one too many: the oldest record, b, goes
    EXPECT_EQ(last.size(), 3u);
    EXPECT_FALSE(last.find("b"));
    EXPECT_EQ(last.find("a"), 0.4f);
    EXPECT_EQ(last.find("c"), 0.3f);
    EXPECT_EQ(last.at("d"), 0.5f);
    EXPECT_THROW(last.at("b"), std::out_of_range);
}

} // namespace
