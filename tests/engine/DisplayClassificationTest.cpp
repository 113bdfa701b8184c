/*
 * Checks how a display is classified from what the simulated desktop reports. Name, vendor and
 * serial decide whether it counts as Sidecar, AirPlay, dummy, virtual or projector, and whether it
 * supports gamma by default. Mirroring decides whether it can be dimmed and what its mirror text
 * says, and the screen, the kind or the ID give its default name and its key. Displays are plugged
 * before start() makes the manager, except where a test builds a Display directly with
 * Display::make.
 */
#include "EngineFixture.hpp"

using namespace noctavo;
using namespace noctavo::testing;

namespace {

class DisplayClassification : public EngineTest {};

// One expected classification: the three inputs passed to plug, then the six flags the display
// must report.
struct Kind {
    const char* name;
    uint32_t vendor;
    uint32_t serial;
    bool sidecar, airplay, dummy, isVirtual, projector, gammaByDefault;
};

TEST_F(DisplayClassification, NameVendorAndSerialDecideTheKind) {
    // Rows differ in one input at a time: under the same vendor "28E850" is a dummy while
    // "u28e850" and "U28E850" are not; "Panel" under its vendor is a dummy while "Panel, not a
    // dummy" is only virtual; and serial 1337 alone makes "Studio" Sidecar.
    const std::vector<Kind> cases{
        // name               vendor  serial  sidecar airplay dummy  virtual projector gamma
        {"LG HDR 4K", 0x1E6D, 0, false, false, false, false, false, true},
        {"Écran AirPlay", 0x1E6D, 0, false, true, false, false, false, false},
        {"28E850", 0x1E6D, 0, false, false, true, false, false, true},
        {"u28e850", 0x1E6D, 0, false, false, false, false, false, true},
        {"U28E850", 0x1E6D, 0, false, false, false, false, false, true},
        {"Samsung 28E850", 0x4C2D, 0, false, false, false, false, false, true},
        {"Dummy 1080p", 0x1E6D, 0, false, false, true, true, false, false},
        {"Not a Dummy", 0x1E6D, 0, false, false, false, true, false, false},
        {"Panel", 0xF0F0, 0, false, false, true, false, false, true},
        {"Panel, not a dummy", 0xF0F0, 0, false, false, false, true, false, false},
        {"Studio", 0x1E6D, 1337, true, false, false, false, false, false},
        {"iPad Pro", 0x1E6D, 0, true, false, false, false, false, false},
        {"EPSON PJ", 0x1E6D, 0, false, false, false, false, true, false},
        {"DisplayLink USB", 0x1E6D, 0, false, false, false, true, false, false},
    };
    // Displays are plugged in table order, and the check below relies on the online list keeping
    // that order, so entry i matches cases[i].
    for (const auto& c : cases) {
        plug(c.name, c.vendor, c.serial);
    }
    auto& manager = start();
    ASSERT_EQ(manager.online().get().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& d = *manager.online().get()[i];
        EXPECT_EQ(d.name(), c.name);
        EXPECT_EQ(d.isSidecar(), c.sidecar) << c.name;
        EXPECT_EQ(d.isAirplay(), c.airplay) << c.name;
        EXPECT_EQ(d.isDummy(), c.dummy) << c.name;
        EXPECT_EQ(d.isVirtual(), c.isVirtual) << c.name;
        EXPECT_EQ(d.isProjector(), c.projector) << c.name;
        EXPECT_EQ(d.supportsGammaByDefault(), c.gammaByDefault) << c.name;
    }
}

TEST_F(DisplayClassification, DefaultNamesComeFromTheScreenOrTheKind) {
    platform::sim::DisplaySetup builtin;
    builtin.name = "Color LCD";
    builtin.builtin = true;
    const auto builtinID = desktop.plugDisplay(builtin);
    const auto externalID = plug("DELL U2720Q", 0x10AC);
    settle(); // the screens the names come from follow what the application heard
    // A built-in display is named by its kind rather than by its screen's name; an ID with no
    // display falls back to "Screen" followed by the number.
    EXPECT_EQ(defaultName(builtinID), "Built-in Display");
    EXPECT_EQ(defaultName(externalID), "DELL U2720Q");
    EXPECT_EQ(defaultName(999), "Screen 999");
    auto display = Display::make(DisplayManager::shared(), externalID);
    EXPECT_EQ(display->vendor(), DisplayVendor::dell);
    // The vendor comes from the vendor ID given to plug, and description() wraps the name and the
    // numeric ID.
    EXPECT_EQ(display->description(), "<Display DELL U2720Q: " + std::to_string(externalID) + ">");
}

TEST_F(DisplayClassification, UseOnlyOverlaySendsExternalDisplaysToTheOverlay) {
    // The setting is stored before start(), so the displays are made with it: only the external
    // one goes to the overlay and loses gamma support.
    platform::defaults::Defaults::set(SettingsKeys::useOnlyOverlay(), true);
    platform::sim::DisplaySetup builtin;
    builtin.builtin = true;
    const auto builtinID = desktop.plugDisplay(builtin);
    const auto externalID = plug("LG");
    start();
    EXPECT_FALSE(display(builtinID)->useOverlay());
    EXPECT_TRUE(display(builtinID)->supportsGamma());
    EXPECT_TRUE(display(externalID)->useOverlay());
    EXPECT_FALSE(display(externalID)->supportsGamma());
}

TEST_F(DisplayClassification, DisplaysThatCannotBeDimmedSayWhy) {
    const auto primary = plug("LG");
    platform::sim::DisplaySetup mirror; // a Sidecar display (by its serial) mirroring the first
    mirror.serial = 1337;
    mirror.mirrorSet = 1;
    mirror.mirrorsDisplay = primary;
    const auto mirrorID = desktop.plugDisplay(mirror);
    const auto dummyID = plug("Dummy 4K");
    start();
    auto dummy = display(dummyID);
    EXPECT_FALSE(dummy->canChangeBrightness().get());
    EXPECT_EQ(dummy->disabledReason().get(), "is a dummy");
    auto mirrored = display(mirrorID);
    EXPECT_FALSE(mirrored->canChangeBrightness().get());
    EXPECT_EQ(mirrored->disabledReason().get(), "is in mirroring mode");
    // The mirror's text names the primary's screen, while the primary itself reports "Primary
    // screen".
    ASSERT_TRUE(mirrored->mirrorText().get());
    EXPECT_EQ(mirrored->mirrorText().get(),
              "Mirror for " + screenForDisplayID(primary)->localizedName());
    EXPECT_TRUE(display(primary)->canChangeBrightness().get());
    EXPECT_EQ(display(primary)->mirrorText().get(), "Primary screen");
}

// A display that mirrors another has no screen of its own; it keeps the name it gives itself,
// and with it its kind: an AirPlay mirror has no gamma table to dim, so it cannot be dimmed.
TEST_F(DisplayClassification, AMirrorKeepsItsOwnNameAndKind) {
    const auto primary = plug("LG");
    platform::sim::DisplaySetup mirror;
    mirror.name = "AirPlay M";
    mirror.mirrorsDisplay = primary;
    const auto mirrorID = desktop.plugDisplay(mirror);
    start();
    // No screen exists for the mirror's ID, so the name checked next cannot have come from a
    // screen.
    ASSERT_FALSE(screenForDisplayID(mirrorID));
    const auto mirrored = display(mirrorID);
    EXPECT_EQ(mirrored->name(), "AirPlay M");
    EXPECT_TRUE(mirrored->isAirplay());
    EXPECT_FALSE(mirrored->canChangeBrightness().get());
    EXPECT_EQ(mirrored->disabledReason().get(), "is in mirroring mode");
    EXPECT_EQ(mirrored->mirrorText().get(), "Mirror for LG");
    EXPECT_EQ(display(primary)->mirrorText().get(), "Primary screen");
}

TEST_F(DisplayClassification, MirrorSetValuesZeroAndMinusOneMeanNotMirrored) {
    // With either value the display is in no mirror set, so each of these dummies counts as
    // unmirrored.
    for (int32_t value : {0, -1}) {
        platform::sim::DisplaySetup spec;
        spec.name = "Dummy " + std::to_string(value);
        spec.mirrorSet = value;
        const auto id = desktop.plugDisplay(spec);
        settle(); // the screen-parameter change reaches the application
        EXPECT_FALSE(isInMirrorSet(id));
        EXPECT_TRUE(Display::make(DisplayManager::shared(), id)->isUnmirroredDummy());
    }
}

TEST_F(DisplayClassification, ADisplayWithoutAUUIDIsKeyedByItsID) {
    platform::sim::DisplaySetup spec;
    spec.hasUUID = false;
    const auto id = desktop.plugDisplay(spec);
    // Without a UUID the key is the ID written in decimal; a display that has one is keyed by the
    // 36-character UUID text.
    EXPECT_EQ(displayUUID(id), std::to_string(id));
    const auto withUUID = plug("LG");
    EXPECT_EQ(displayUUID(withUUID).size(), 36u);
}

} // namespace
