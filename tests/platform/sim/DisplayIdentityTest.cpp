/*
 * Checks how the simulated desktop identifies displays. A display that is unplugged and plugged
 * again gets back its ID, UUID and calibrated red table exactly when its setup matches; twins
 * plugged together are told apart; the identity also survives a restart. Further cases check that
 * impossible setups are refused without changing anything, that the desktop holds at most
 * sixty-four displays, and where the pointer ends up as screens come and go. Each test but two
 * holds a `DesktopScope`. The restart test uses its own fresh services, and the taken-ID test
 * unplugs its own displays at the end.
 */
#include "platform/sim/DisplayIdentity.hpp"

#include "platform/displays/DisplayServices.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace platform;
using displays::DisplayID;
using sim::DisplaySetup;
using sim::SimulatedDesktop;

namespace {

// What a display shows of itself to the engine: ID, UUID and calibrated table.
struct Seen {
    DisplayID id;
    std::optional<std::string> uuid;
    std::vector<float> calibratedRed;
    // The defaulted comparison covers all three fields, so one EXPECT_EQ on two `Seen` values
    // checks ID, UUID and table together.
    bool operator==(const Seen&) const = default;
};

// Plugs into the shared desktop and reads the UUID and the red calibrated table back through the
// display services, so each test sees what the engine would see.
Seen plugAndLook(const DisplaySetup& spec) {
    auto& desktop = SimulatedDesktop::shared();
    const auto id = desktop.plugDisplay(spec);
    return {id, displays::DisplayServices::shared().uuid(id),
            desktop.displayServices().calibratedTable(id)->red};
}

// One replug case: `first` is plugged and unplugged, then `again` is plugged, and `same` says
// whether the display must come back as itself.
struct Replug {
    const char* what;
    DisplaySetup first;
    DisplaySetup again;
    bool same;
};

// Makes gtest name each failing case by its label instead of dumping the setups.
void PrintTo(const Replug& replug, std::ostream* os) {
    *os << replug.what;
}

class DisplayReplug : public ::testing::TestWithParam<Replug> {
protected:
    const testsupport::DesktopScope scope;
};

// A display is plugged before the one under test and another while it is away, so coming back with
// the old identity cannot rest on being the next display plugged.
TEST_P(DisplayReplug, KeepsItsIdentityExactlyWhenVendorModelSerialOrNameMatch) {
    auto& desktop = SimulatedDesktop::shared();
    desktop.plugDisplay({.name = "Another", .serial = 99}); // takes an ID meanwhile
    const Seen before = plugAndLook(GetParam().first);
    ASSERT_TRUE(desktop.unplugDisplay(before.id));
    desktop.plugDisplay({.name = "Newcomer", .serial = 98});
    const Seen after = plugAndLook(GetParam().again);
    // When identity must change, only the ID and UUID are required to differ; the table is not
    // checked.
    if (GetParam().same) {
        EXPECT_EQ(after, before);
    } else {
        EXPECT_NE(after.id, before.id);
        EXPECT_NE(after.uuid, before.uuid);
    }
}

// A matching serial decides even across a new name and size. Without a serial, the name decides. A
// different vendor or model breaks identity even under the same name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayReplug,
    ::testing::Values(
        Replug{"same serial", {.name = "LG", .serial = 7}, {.name = "LG", .serial = 7}, true},
        Replug{"same serial, renamed",
               {.name = "LG", .serial = 7},
               {.name = "LG UltraFine", .serial = 7, .size = {2560, 1440}},
               true},
        Replug{"no serial, same name", {.name = "LG"}, {.name = "LG"}, true},
        Replug{"no serial, other name", {.name = "LG"}, {.name = "LG 2"}, false},
        Replug{"other serial", {.name = "LG", .serial = 7}, {.name = "LG", .serial = 8}, false},
        Replug{"other vendor", {.name = "LG", .vendor = 1}, {.name = "LG", .vendor = 2}, false},
        Replug{"other model", {.name = "LG", .model = 1}, {.name = "LG", .model = 2}, false}));

// With both twins plugged they cannot share an identity; once the second is unplugged and plugged
// again, the first still holds its own, so the second must get back exactly what it had.
TEST(DisplayIdentity, TwinsPluggedTogetherAreTwoDisplays) {
    const testsupport::DesktopScope scope;
    const Seen one = plugAndLook({.name = "Twin"});
    const Seen two = plugAndLook({.name = "Twin"});
    EXPECT_NE(one.id, two.id);
    EXPECT_NE(one.uuid, two.uuid);
    SimulatedDesktop::shared().unplugDisplay(two.id);
    EXPECT_EQ(plugAndLook({.name = "Twin"}), two) << "the second twin comes back as itself";
}

// A display whose own ID was taken when it first came got another, and comes back with that
// one, even once its own ID is free again, as a real window server keeps a display's ID.
TEST(DisplayIdentity, ADisplayThatFoundItsIDTakenComesBackWithTheOneItGot) {
    auto& desktop = SimulatedDesktop::shared();
    const DisplaySetup returning{.name = "LG", .serial = 7};
    // The ID this setup would ask for, computed ahead so a squatter can take it first.
    const DisplayID own = sim::DisplayIdentity(returning, 1).preferredID();
    const auto squatter = desktop.plugDisplay({.name = "Squatter", .id = own});
    ASSERT_EQ(squatter, own);
    const Seen first = plugAndLook(returning);
    // The squatter holds the preferred ID, so the returning display had to take another.
    ASSERT_NE(first.id, own);
    // The other display comes back under another ID, which frees this one for good.
    ASSERT_TRUE(desktop.unplugDisplay(squatter));
    const auto moved = desktop.plugDisplay({.name = "Squatter", .id = first.id + 1});
    ASSERT_TRUE(desktop.unplugDisplay(first.id));
    // It returns with the ID it was given, not the preferred one that is now free.
    EXPECT_EQ(plugAndLook(returning), first);
    // No `DesktopScope` here, so the two displays still plugged are unplugged by hand.
    for (DisplayID id : {first.id, moved}) {
        desktop.unplugDisplay(id);
    }
}

// After a restart the desktop knows nothing of earlier displays, and others may be plugged
// first: a fresh desktop's services, plugged in another order, stand for that.
TEST(DisplayIdentity, SameIDAndUUIDAfterARestart) {
    // Two separate service instances stand for two runs, with different displays plugged before
    // the target in each. Identity must therefore come from the setup alone, not from plug order
    // or from history.
    const DisplaySetup target{.name = "LG", .vendor = 0x1E6D, .serial = 4242};
    sim::SimulatedDisplayServices before;
    before.plug({.name = "Built-in", .builtin = true});
    const auto id = before.plug(target);
    sim::SimulatedDisplayServices after;
    after.plug({.name = "Projector"});
    after.plug({.name = "Dell", .serial = 1});
    EXPECT_EQ(after.plug(target), id);
    EXPECT_EQ(after.uuid(id), before.uuid(id));
    EXPECT_EQ(after.calibratedTable(id), before.calibratedTable(id));
}

// One refused setup, with the exact message the exception must carry.
struct Limit {
    const char* what;
    DisplaySetup spec;
    const char* message;
};

void PrintTo(const Limit& limit, std::ostream* os) {
    *os << limit.what;
}

class DisplayLimits : public ::testing::TestWithParam<Limit> {
protected:
    const testsupport::DesktopScope scope;
};

// The display plugged first must be the only one left after the refusal, proving a refused plug
// leaves the desktop as it was; ADD_FAILURE catches a setup that was wrongly accepted.
TEST_P(DisplayLimits, RefusesWhatNoDisplayCanBeAndChangesNothing) {
    auto& services = SimulatedDesktop::shared().displayServices();
    const auto kept = SimulatedDesktop::shared().plugDisplay({.name = "Kept"});
    try {
        SimulatedDesktop::shared().plugDisplay(GetParam().spec);
        ADD_FAILURE() << "plugged";
    } catch (const std::invalid_argument& refused) {
        EXPECT_STREQ(refused.what(), GetParam().message);
    }
    ASSERT_EQ(services.displays().size(), 1u);
    EXPECT_EQ(services.displays().front().id, kept);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Both sides must be within 1 to 16384 inclusive; the cases below reach this check through zero, a
// negative value, 16385, 3e9, infinity and NaN.
constexpr auto kSizeMessage = "a display is 1 to 16384 points wide and high";

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayLimits,
    ::testing::Values(
        Limit{"zero wide", {.size = {0, 1080}}, kSizeMessage},
        Limit{"negative", {.size = {1920, -5}}, kSizeMessage},
        Limit{"too wide", {.size = {16385, 1080}}, kSizeMessage},
        Limit{"3e9 high", {.size = {1920, 3e9}}, kSizeMessage},
        Limit{"infinite", {.size = {kInfinity, 1080}}, kSizeMessage},
        Limit{"not a number", {.size = {kNaN, 1080}}, kSizeMessage},
        Limit{"far away", {.position = Point{1e300, 0}}, "a display's position is out of range"},
        Limit{
            "long name", {.name = std::string(129, 'n')}, "a display's name is at most 128 bytes"},
        Limit{"mirrors no plugged display",
              {.mirrorsDisplay = 1},
              "a display can mirror only a plugged display"}));

// Sixty-four small displays are accepted; the sixty-fifth throws and leaves the count at
// sixty-four.
TEST(DisplayLimitsCount, TheDesktopTakesSixtyFourDisplays) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    for (uint32_t serial = 1; serial <= 64; ++serial) {
        desktop.plugDisplay({.serial = serial, .size = {100, 100}});
    }
    EXPECT_THROW(desktop.plugDisplay({.serial = 65}), std::invalid_argument);
    EXPECT_EQ(desktop.displayServices().displays().size(), 64u);
}

// The same serial would give the replugged display its old ID back, so mirroring that ID means
// mirroring itself; it is refused, and nothing stays plugged.
TEST(DisplayLimitsCount, ADisplayCannotMirrorItself) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    const auto id = desktop.plugDisplay({.name = "LG", .serial = 3});
    desktop.unplugDisplay(id);
    EXPECT_THROW(desktop.plugDisplay({.name = "LG", .serial = 3, .mirrorsDisplay = id}),
                 std::invalid_argument);
    EXPECT_TRUE(desktop.displayServices().displays().empty());
}

// The pointer starts off every screen. Plugging the first 1000 x 800 display brings it to that
// display's centre, (500, 400).
TEST(DisplayPointer, APointerOnNoScreenComesToThePrimaryScreen) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    auto& services = desktop.displayServices();
    desktop.movePointer({-50, -50});
    const auto first = desktop.plugDisplay({.name = "First", .size = {1000, 800}});
    EXPECT_EQ(desktop.pointer(), (Point{500, 400}));
    const auto second = desktop.plugDisplay({.name = "Second", .size = {1000, 600}});
    // Top edges line up: in bottom-left space the shorter second display spans y 200 to 800.
    desktop.movePointer({1500, 100});
    // y = 100 lies below the second display's 200 to 800 span, so no screen is under the pointer.
    EXPECT_EQ(services.screenUnderPointer(), std::nullopt);
    desktop.movePointer({1500, 500});
    EXPECT_EQ(services.screenUnderPointer(), second);
    desktop.unplugDisplay(second);
    // Once the screen under the pointer is unplugged, the pointer is brought onto the remaining
    // display.
    EXPECT_EQ(services.screenUnderPointer(), first);
    desktop.movePointer({-50, -50});
    // Moving to a point off every screen is not pulled back onto one, unlike plugging the first
    // display.
    EXPECT_EQ(services.screenUnderPointer(), std::nullopt) << "moving it there is allowed";
}

} // namespace
