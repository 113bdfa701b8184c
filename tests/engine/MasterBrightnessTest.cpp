/*
 * Checks how the master brightness drives each display that is not excluded, and how a display
 * learns its own curve from it. A user move on one display that holds for 200 ms, with no master
 * move just before it, stores the pair (master level, display level) under that display's UUID in
 * the brightnessSplineMapping setting. Later master moves then pass through that curve. Moving a
 * display back onto the master deletes its curve, and excluding it takes it out of the master's
 * reach. Tests plug simulated displays before start hands back the manager, and advance moves the
 * simulated clock in milliseconds.
 */
#include "EngineFixture.hpp"

using namespace noctavo;
using namespace noctavo::testing;
using platform::defaults::PlistValue;
using platform::defaults::UserDefaults;

namespace {

class MasterBrightness : public EngineTest {
protected:
    // Both stay zero until startTwo sets them.
    DisplayID first = 0, second = 0;
    // Null until startTwo sets it.
    DisplayManager* manager = nullptr;

    // Plugs both displays before starting, so the manager sees two displays from the start.
    void startTwo() {
        first = plug("LG One");
        second = plug("LG Two");
        manager = &start();
    }
    // Reads the raw stored value, so tests compare the exact dictionary of JSON texts rather than
    // decoded curves.
    std::optional<PlistValue> storedMapping() {
        return UserDefaults::standard().object("brightnessSplineMapping");
    }
};

TEST_F(MasterBrightness, AUserMoveIsRecordedAndTheCurveFollowsIt) {
    startTwo();
    auto d = display(first);
    manager->setBrightness(0.5f);
    advance(300); // the master's own move records nothing
    EXPECT_EQ(storedMapping(), PlistValue(PlistValue::Dictionary{}));

    d->setBrightness(0.25f);
    // At 199 ms after the user move nothing is stored yet. The 200th ms stores the pair: average
    // 0.5 from the master and target 0.25 from the display.
    advance(199);
    EXPECT_EQ(storedMapping(), PlistValue(PlistValue::Dictionary{}));
    advance(1);
    EXPECT_EQ(storedMapping(),
              PlistValue(PlistValue::Dictionary{{d->uuid(), R"({"average":0.5,"target":0.25})"}}));

    manager->setBrightness(1.0f);
    EXPECT_FLOAT_EQ(d->brightness().get(), 1.0f);
    EXPECT_FLOAT_EQ(display(second)->brightness().get(), 1.0f);
    // At master 0.5 the first display lands on its learnt 0.25, while the second display has no
    // curve and follows the master exactly. The ends 1.0 and 0.0 map to themselves.
    manager->setBrightness(0.5f);
    EXPECT_FLOAT_EQ(d->brightness().get(), 0.25f);
    EXPECT_FLOAT_EQ(display(second)->brightness().get(), 0.5f);
    manager->setBrightness(0.0f);
    EXPECT_FLOAT_EQ(d->brightness().get(), 0.0f);
}

TEST_F(MasterBrightness, MovingADisplayOntoTheMasterRemovesItsCurve) {
    startTwo();
    auto d = display(first);
    manager->setBrightness(0.5f);
    advance(300);
    d->setBrightness(0.25f);
    advance(300);
    // Setting the display back to the master's 0.5 deletes its entry and leaves an empty
    // dictionary, so it follows the master to 0.8 again.
    d->setBrightness(0.5f);
    advance(300);
    EXPECT_EQ(storedMapping(), PlistValue(PlistValue::Dictionary{}));
    manager->setBrightness(0.8f);
    EXPECT_FLOAT_EQ(d->brightness().get(), 0.8f);
}

TEST_F(MasterBrightness, MasterMoveFollowedByAUserMoveWithin200msRecordsNothing) {
    startTwo();
    auto d = display(first);
    manager->setBrightness(0.5f);
    // A user move right after a master move is not recorded, but it marks the display as adjusted
    // individually. The next user move, 300 ms clear of the master, records against average 0.5.
    d->setBrightness(0.3f);
    advance(300);
    EXPECT_EQ(storedMapping(), PlistValue(PlistValue::Dictionary{}));
    EXPECT_TRUE(d->brightnessAdjustedIndividually());
    d->setBrightness(0.2f);
    advance(300);
    EXPECT_EQ(storedMapping(),
              PlistValue(PlistValue::Dictionary{{d->uuid(), R"({"average":0.5,"target":0.2})"}}));
}

TEST_F(MasterBrightness, AnExcludedDisplayKeepsItsOwnLevel) {
    startTwo();
    auto excluded = display(first);
    excluded->setExcluded(true);
    EXPECT_EQ(UserDefaults::standard().object("displaysExcludedFromAll"),
              PlistValue(PlistValue::Array{excluded->uuid()}));
    // The excluded display leaves the manager's non-excluded list and keeps its 1.0 while the
    // other display goes to 0.4.
    EXPECT_EQ(manager->onlineWithoutDummiesNonExcluded.get(), DisplayList{display(second)});
    manager->setBrightness(0.4f);
    EXPECT_FLOAT_EQ(excluded->brightness().get(), 1.0f);
    EXPECT_FLOAT_EQ(display(second)->brightness().get(), 0.4f);
    excluded->setExcluded(false); // back under the master at once
    EXPECT_FLOAT_EQ(excluded->brightness().get(), 0.4f);
}

TEST_F(MasterBrightness, ASingleExcludedDisplayStillFollowsWithoutItsCurve) {
    const auto id = plug("LG One");
    auto& m = start();
    auto d = display(id);
    m.setBrightness(0.5f);
    advance(300);
    d->setBrightness(0.25f);
    advance(300);
    // With the only display excluded, the master still sets it directly to 0.6 rather than passing
    // through its learnt curve.
    d->setExcluded(true);
    m.setBrightness(0.6f);
    EXPECT_FLOAT_EQ(d->brightness().get(), 0.6f);
}

TEST_F(MasterBrightness, CurvesRecordedAtTheEndsOfTheRange) {
    startTwo();
    auto d = display(first);
    // Writes curves straight into the manager's setting, and rebuildBrightnessSplines is called
    // before the new curve is used.
    auto mappings = manager->brightnessSplineMapping.wrappedValue();
    mappings[d->uuid()] = SplineMapping{1.0f, 0.4f};
    manager->brightnessSplineMapping.setWrappedValue(mappings);
    manager->rebuildBrightnessSplines();
    // A point at average 1.0 keeps the top end at 1.0, yet just below it the level drops to near
    // the 0.4 target. A point at average 0.0 moves the bottom end itself to 0.4.
    manager->setBrightness(1.0f);
    EXPECT_FLOAT_EQ(d->brightness().get(), 1.0f);
    manager->setBrightness(0.999f);
    EXPECT_NEAR(d->brightness().get(), 0.4f, 0.01f);

    mappings[d->uuid()] = SplineMapping{0.0f, 0.4f};
    manager->brightnessSplineMapping.setWrappedValue(mappings);
    manager->rebuildBrightnessSplines();
    manager->setBrightness(0.0f);
    EXPECT_FLOAT_EQ(d->brightness().get(), 0.4f);
}

// An owner that keeps every display out of the master and counts what it is told.
struct CountingOwner : DisplayOwner {
    // Counts each displayExclusionChanged call.
    int exclusionChanges = 0;
    bool isExcludedFromAll(const std::string&) const override { return true; }
    void rememberBrightness(const std::string&, float) override {}
    void brightnessObserved(Display&, float) override {}
    void displayExclusionChanged(Display&) override { ++exclusionChanges; }
};

TEST_F(MasterBrightness, TheStartingExclusionIsNotAChange) {
    const auto id = plug("LG One");
    CountingOwner owner;
    // The display takes its starting exclusion from the owner without reporting a change. Only the
    // later setExcluded counts, and with this owner nothing reaches the application's stored
    // exclusion list.
    auto display = Display::make(owner, id);
    EXPECT_TRUE(display->excluded().get());
    EXPECT_EQ(owner.exclusionChanges, 0);
    display->setExcluded(false);
    EXPECT_EQ(owner.exclusionChanges, 1);
    EXPECT_FALSE(UserDefaults::standard().object(UserDefaults::Domain::Application,
                                                 "displaysExcludedFromAll"));
}

} // namespace
