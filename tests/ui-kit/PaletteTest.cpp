/*
 * Tests the named palette colours, light/dark pairs, the isLight and textColor threshold, the
 * process-wide accent and the system palette accessors. Colours are checked by resolving them for
 * an appearance name into RGBA components. Two tests change shared state, the simulated desktop's
 * appearance and the accent. Each restores the starting value at its end so that later tests begin
 * from the same state.
 */
#include "ui-kit/Palette.hpp"

#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "ui-kit/LightDarkColor.hpp"
#include "ui-kit/Luminance.hpp"
#include "ui-kit/SystemPalette.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace kelvara {
namespace {

using platform::ui::RGBA;
namespace names = platform::ui::AppearanceName;

// Components are compared within 1e-6, and alpha must be exactly 1.
void expectRGB(const RGBA& c, double r, double g, double b, const std::string& what) {
    EXPECT_NEAR(c.red, r, 1e-6) << what;
    EXPECT_NEAR(c.green, g, 1e-6) << what;
    EXPECT_NEAR(c.blue, b, 1e-6) << what;
    EXPECT_EQ(c.alpha, 1) << what;
}

// Expected components worked out independently from each colour's hue, saturation and
// brightness (or its hexadecimal number).
TEST(Palette, EachNamedColourHasItsComponentsInEveryAppearance) {
    struct Case {
        const char* name;
        // A reference is safe to hold here because each palette accessor returns the same stored
        // colour each time, as the address check below confirms.
        const Color& color;
        double r, g, b;
    };
    const std::vector<Case> cases{
        {"darkGray", palette::darkGray(), 0.320000, 0.316800, 0.316800},
        {"blackGray", palette::blackGray(), 0.180000, 0.162288, 0.158400},
        {"lightGray", palette::lightGray(), 0.920000, 0.920000, 0.920000},
        {"red", palette::red(), 1.000000, 0.180000, 0.278400},
        {"sand", palette::sand(), 0.940000, 0.818928, 0.676800},
        {"darkTeal", palette::darkTeal(), 29 / 255.0, 46 / 255.0, 50 / 255.0},
        {"salmon", palette::salmon(), 228 / 255.0, 134 / 255.0, 89 / 255.0},
        {"nsRed", palette::nsRed(), 1.000000, 0.180000, 0.278400},
        {"nsGold", palette::nsGold(), 1.000000, 0.721200, 0.180000},
        {"pink", palette::pink(), 0.930000, 0.567300, 0.676110},
        {"mauve", palette::mauve(), 0.330240, 0.305300, 0.430000},
        {"darkMauve", palette::darkMauve(), 0.176640, 0.163300, 0.230000},
        {"maroon", palette::maroon(), 0.420000, 0.100800, 0.196560},
        {"almostBlack", palette::almostBlack(), 0.112320, 0.110400, 0.120000},
        {"darkGold", palette::darkGold(), 0.640000, 0.416000, 0.000000},
        {"lightGold", palette::lightGold(), 1.000000, 0.840200, 0.530000},
        {"lightOrange", palette::lightOrange(), 1.000000, 0.772000, 0.430000},
        {"peach", palette::peach(), 1.000000, 0.781600, 0.580000},
        {"blue", palette::blue(), 0.252000, 0.506800, 0.840000},
        {"green", palette::green(), 0.156000, 0.780000, 0.255840},
        {"mint", palette::mint(), 0.415000, 0.830000, 0.560250},
        {"steelBlue", palette::steelBlue(), 0.577200, 0.646152, 0.780000},
        {"lightRed", palette::lightRed(), 1.000000, 0.440000, 0.507200},
    };
    for (const auto& c : cases) {
        // Every named colour is the same in the light and dark appearances.
        for (auto appearance : {names::aqua, names::darkAqua}) {
            expectRGB(c.color.resolve(appearance), c.r, c.g, c.b,
                      std::string(c.name) + " in " + std::string(appearance));
        }
    }
    EXPECT_EQ(&palette::peach(), &palette::peach()) << "one colour, made on first read";
}

// Which side of a light/dark colour each appearance draws.
TEST(Palette, LightDarkColoursFollowTheAppearanceByItsExactName) {
    // Only the listed exact names draw the dark side; an unknown name, even one containing "Dark",
    // and the empty name draw light.
    const std::vector<std::pair<std::string, bool>> appearances{
        {std::string(names::aqua), false},
        {std::string(names::vibrantLight), false},
        {std::string(names::highContrastAqua), false},
        {std::string(names::highContrastVibrantLight), false},
        {std::string(names::darkAqua), true},
        {std::string(names::vibrantDark), true},
        {std::string(names::highContrastDarkAqua), true},
        {std::string(names::highContrastVibrantDark), true},
        {"MyCustomDarkAppearance", false}, // unknown names draw light, "Dark" or not
        {"", false},
    };
    struct Pair {
        const char* name;
        Color color;
        Color light, dark;
    };
    const std::vector<Pair> pairs{
        {"whiteBlack", palette::whiteBlack(), Color::white(), Color::black()},
        {"blackWhite", palette::blackWhite(), Color::black(), Color::white()},
        {"lightDarkGray", palette::lightDarkGray(), palette::lightGray(), palette::darkGray()},
        {"darkLightGray", palette::darkLightGray(), palette::darkGray(), palette::lightGray()},
        {"maroonPink", palette::maroonPink(), palette::maroon(), palette::pink()},
        {"FG.gray", FG().gray, palette::lightGray(), palette::darkGray()},
        {"FG.primary", FG().primary, Color::black(), Color::white()},
        {"BG.gray", BG().gray, palette::darkGray(), palette::lightGray()},
        {"BG.primary", BG().primary, Color::white(), Color::black()},
        {"defaultFG.primary", defaultFG().primary, Color::black(), Color::white()},
        {"defaultBG.gray", defaultBG().gray, palette::darkGray(), palette::lightGray()},
    };
    for (const auto& pair : pairs) {
        for (const auto& [appearance, dark] : appearances) {
            // The expected side is resolved in aqua, which fixes its components; the pair must
            // then match them in every appearance.
            const RGBA expected = (dark ? pair.dark : pair.light).resolve(names::aqua);
            EXPECT_EQ(pair.color.resolve(appearance), expected)
                << pair.name << " in '" << appearance << "'";
        }
    }
}

TEST(Palette, LightDarkColourKeepsOpacityAndDynamicSides) {
    // A dynamic side is itself drawn in the appearance.
    const Color colour = lightDarkColor(Color::primary(), Color::red().opacity(0.5));
    EXPECT_EQ(colour.resolve(names::aqua), Color::primary().resolve(names::aqua));
    EXPECT_EQ(colour.resolve(names::darkAqua).alpha, 0.5);
    EXPECT_EQ(colour.resolve(names::darkAqua).red, Color::red().resolve(names::darkAqua).red);
    const Color layer =
        lightDarkColor(platform::appkit::Color{1, 0, 0, 1}, platform::appkit::Color{0, 0, 1, 0.25});
    EXPECT_EQ(layer.resolve(names::vibrantDark), (RGBA{0, 0, 1, 0.25}));
    // Applying opacity 0.5 to the whole pair gives the red side an alpha of 0.5 in place of its 1.
    EXPECT_EQ(layer.opacity(0.5).resolve(names::aqua), (RGBA{1, 0, 0, 0.5}));
}

TEST(Palette, IsLightWeighsTheComponentsAgainstFourTenths) {
    // With a green component of 400/587, the weighted sum is exactly 0.4, the threshold itself,
    // which counts as light; the next smaller double falls below it.
    const double exactlyFourTenths = 400.0 / 587; // 587 * g / 1000 is exactly 0.4
    struct Case {
        const char* name;
        Color color;
        bool light;
    };
    // The component weights are 0.299, 0.587 and 0.114, so pure red weighs 0.299 and is dark while
    // pure green weighs 0.587 and is light. Alpha is ignored, and non-finite components count as
    // not light.
    const std::vector<Case> cases{
        {"white", Color::white(), true},
        {"black", Color::black(), false},
        {"exactly 0.4", Color::rgb(0, exactlyFourTenths, 0), true},
        {"just below 0.4", Color::rgb(0, std::nextafter(exactlyFourTenths, 0.0), 0), false},
        {"pure red (0.299)", Color::rgb(1, 0, 0), false},
        {"pure green (0.587)", Color::rgb(0, 1, 0), true},
        {"peach", palette::peach(), true},
        {"almostBlack", palette::almostBlack(), false},
        {"nsGold", palette::nsGold(), true},
        {"transparent white (alpha is not weighed)", Color::white().opacity(0), true},
        {"no components", Color::rgb(std::numeric_limits<double>::quiet_NaN(), 1, 1), false},
        {"infinite component", Color::rgb(std::numeric_limits<double>::infinity(), 1, 1), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isLight(c.color), c.light) << c.name;
        // textColor picks black on a light colour and white on a dark one.
        EXPECT_EQ(textColor(c.color), c.light ? Color::black() : Color::white()) << c.name;
    }
}

TEST(Palette, IsLightReadsADynamicColourInTheApplicationsAppearance) {
    // isLight resolves a dynamic colour in the appearance set on the simulated desktop, so
    // whiteBlack is light under aqua and dark under darkAqua.
    auto& desktop = platform::sim::SimulatedDesktop::shared();
    desktop.setAppearance({std::string(names::aqua)});
    EXPECT_TRUE(isLight(palette::whiteBlack()));
    desktop.setAppearance({std::string(names::darkAqua)});
    EXPECT_FALSE(isLight(palette::whiteBlack()));
    EXPECT_EQ(textColor(palette::whiteBlack()), Color::white());
    // The appearance is set back to aqua and queued work runs until idle, so the change does not
    // carry into later tests.
    desktop.setAppearance({std::string(names::aqua)});
    platform::runtime::ExecutorDriver::shared().runUntilIdle();
}

TEST(Palette, AccentStartsAsPeachAndASetAccentIsSeenByLaterReaders) {
    EXPECT_EQ(accent(), palette::peach());
    setAccent(palette::mint());
    EXPECT_EQ(accent(), palette::mint());
    // Setting the accent does not alter the peach colour itself.
    expectRGB(palette::peach().resolve(names::aqua), 1.0, 0.7816, 0.58, "peach itself");
    // The accent is process-wide, so it is reset to peach for the tests that follow.
    setAccent(palette::peach()); // as the process started
}

TEST(SystemPalette, AccessorsFollowTheAppearanceTheyAreDrawnIn) {
    // The label colour is near black in aqua (red below 0.1) and near white in darkAqua (red above
    // 0.9).
    const auto label = systemPalette::labelColor();
    EXPECT_LT(label.resolve(names::aqua).red, 0.1);
    EXPECT_GT(label.resolve(names::darkAqua).red, 0.9);
    EXPECT_NE(systemPalette::systemBlueColor().resolve(names::aqua),
              systemPalette::systemBlueColor().resolve(names::darkAqua));
    EXPECT_EQ(systemPalette::windowBackgroundColor().resolve(names::aqua),
              Color::system(platform::ui::SystemColor::windowBackground).resolve(names::aqua));
    // The alternating row backgrounds come as exactly two colours, and the two differ.
    const auto rows = systemPalette::alternatingContentBackgroundColors();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].resolve(names::aqua), rows[1].resolve(names::aqua));
}

} // namespace
} // namespace kelvara
