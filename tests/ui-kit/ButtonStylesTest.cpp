/*
 * Tests render FlatButton and ToggleButton styles through a ViewHost and read single pixels to
 * check colours, the hover and press scale, the disabled fade, the shadow, the face's shape and
 * corner radius, and that the action runs only on a release inside. Fixture builds one padded
 * button with a given style. setDisabled rebuilds the root view, because disabled is read only
 * when make() builds it. AnimationsAtOnce makes each look final before its pixels are read, and
 * expectNear allows a difference of 2 in each channel.
 */
#include "platform/render/Image.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"
#include "tests/support/AnimationsAtOnce.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/ToggleButton.hpp"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace kelvara {
namespace {

using platform::render::Pixel;
using platform::ui::Rectangle;
using platform::ui::ViewHost;

// A 40 x 20 button (the label fills it) with 20 points around it; its face spans x 20...60
// and y 20...40 of the picture. Animations finish at once.
struct Fixture {
    // Declared first, so it exists before host is built and covers the very first update.
    const testsupport::AnimationsAtOnce atOnce;
    std::shared_ptr<const platform::ui::ButtonStyle> style;
    int clicks = 0;
    bool disabled = false;
    std::unique_ptr<ViewHost> host;

    // host is built in the body, after style and disabled are set, because make() reads both.
    explicit Fixture(std::shared_ptr<const platform::ui::ButtonStyle> s) : style(std::move(s)) {
        host = std::make_unique<ViewHost>(make());
        host->update();
    }
    // The label is clear, so the pixels show only the style's face; padding 20 moves the face to x
    // 20...60.
    View make() {
        return platform::ui::Button(View(Color::clear()).frame(40, 20), [this] { ++clicks; })
            .buttonStyle(style)
            .disabled(disabled)
            .padding(20);
    }
    void setDisabled(bool d) {
        disabled = d;
        // Disabled takes effect only through a new root view followed by update().
        host->setRootView(make());
        host->update();
    }
    // Renders a fresh image on each call, so reads made after pointer events see the current look.
    Pixel at(int x, int y) { return host->renderImage().pixel(x, y); }
    // Pixel 19 lies just left of the face: empty at scale 1, covered at 1.05, 40 % at 1.02.
    int edgeAlpha() { return at(19, 30).alpha; }
};

// Padding 0 makes the face exactly the label's 40 x 20.
std::shared_ptr<FlatButton> flat(FlatButton::Options options) {
    options.horizontalPadding = 0;
    options.verticalPadding = 0;
    return std::make_shared<FlatButton>(options);
}

// Checks red, green and blue, each within 2; alpha is left out.
void expectNear(Pixel p, int r, int g, int b, const char* what) {
    EXPECT_LE(std::abs(p.red - r), 2) << what;
    EXPECT_LE(std::abs(p.green - g), 2) << what;
    EXPECT_LE(std::abs(p.blue - b), 2) << what;
}

TEST(FlatButton, RestHoverAndPressLooks) {
    Fixture f(flat({.color = Color::gray(0.5)}));
    expectNear(f.at(40, 30), 128, 128, 128, "at rest");
    EXPECT_EQ(f.edgeAlpha(), 0);

    f.host->mouseMoved({40, 30});
    // Brightness 0.05 adds about 13 to each channel of 128.
    expectNear(f.at(40, 30), 141, 141, 141, "hovered: brightness 0.05, contrast 1.01");
    EXPECT_GE(f.edgeAlpha(), 245) << "hovered: scale 1.05";

    // Leaves first, so the pressed look is seen without the hover.
    f.host->mouseExited();
    f.host->mouseDown({40, 30});
    // Multiplied by the face colour a fifth of the way to the accent (peach 1, 0.7816, 0.58).
    expectNear(f.at(40, 30), 77, 71, 66, "pressed");
    EXPECT_GT(f.edgeAlpha(), 60);
    EXPECT_LT(f.edgeAlpha(), 150) << "pressed: scale 1.02";
}

TEST(FlatButton, AHoverColourGivesThePressedTintHalfwayToWhite) {
    Fixture f(flat({.color = Color::white(), .hoverColor = Color::rgb(1, 0, 0)}));
    f.host->mouseDown({40, 30});
    // Red halfway to white is (1, 0.5, 0.5); times the white face that gives 255, 128, 128.
    expectNear(f.at(40, 30), 255, 128, 128, "white face times red halfway to white");
}

TEST(FlatButton, APressedBindingShowsThePressedLookWithoutAClickAndWinsOverHover) {
    Fixture f(flat({.color = Color::gray(0.5), .pressed = Binding<bool>::constant(true)}));
    expectNear(f.at(40, 30), 77, 71, 66, "pressed by the binding");
    // Hovers while the binding holds the button pressed.
    f.host->mouseMoved({40, 30});
    EXPECT_GT(f.edgeAlpha(), 60);
    EXPECT_LT(f.edgeAlpha(), 150) << "scale 1.02, not 1.05";
}

TEST(FlatButton, TheActionRunsOnReleaseInsideOnly) {
    Fixture f(flat({.color = Color::gray(0.5)}));
    f.host->mouseDown({40, 30});
    EXPECT_EQ(f.clicks, 0);
    // (5, 5) lies outside the face's box of x 20...60 by y 20...40.
    f.host->mouseUp({5, 5});
    EXPECT_EQ(f.clicks, 0) << "released outside";
    f.host->mouseDown({40, 30});
    // A point inside the face, so the release runs the action.
    f.host->mouseUp({45, 32});
    EXPECT_EQ(f.clicks, 1);
}

TEST(FlatButton, DisabledIsFadedIgnoresThePointerAndDropsItsHover) {
    Fixture f(flat({.color = Color::black()}));
    f.host->mouseMoved({40, 30});
    ASSERT_GE(f.edgeAlpha(), 245);
    f.setDisabled(true);
    EXPECT_EQ(f.edgeAlpha(), 0) << "the hover look is gone";
    // Black at opacity 0.6: 0.6 × 255 = 153.
    EXPECT_EQ(f.at(40, 30).alpha, 153) << "opacity 0.6";
    // Leaves and enters again, so a new hover is tested rather than the one from before.
    f.host->mouseExited();
    f.host->mouseMoved({40, 30});
    EXPECT_EQ(f.edgeAlpha(), 0) << "hovering a disabled button changes nothing";
    f.host->mouseDown({40, 30});
    f.host->mouseUp({40, 30});
    EXPECT_EQ(f.clicks, 0);
}

TEST(FlatButton, EffectsCanBeTurnedOff) {
    Fixture f(
        flat({.color = Color::gray(0.5), .hoverColorEffects = false, .hoverScaleEffects = false}));
    f.host->mouseMoved({40, 30});
    expectNear(f.at(40, 30), 128, 128, 128, "no brightening");
    EXPECT_EQ(f.edgeAlpha(), 0);
    f.host->mouseDown({40, 30});
    EXPECT_EQ(f.edgeAlpha(), 0) << "no scale while pressed either";
}

TEST(FlatButton, ShadowFallsBelowOnlyWithASize) {
    Fixture none(flat({.color = Color::white()}));
    // y 42 is two points below the face's bottom edge at 40; y 17 is three points above its top
    // edge at 20.
    EXPECT_EQ(none.at(40, 42).alpha, 0);
    Fixture shadowed(flat({.color = Color::white(), .shadowSize = 4}));
    EXPECT_GT(shadowed.at(40, 42).alpha, 20) << "under the bottom edge";
    EXPECT_GT(shadowed.at(40, 42).alpha, shadowed.at(40, 17).alpha) << "offset downward";
}

TEST(FlatButton, FallbackColoursAndTheLabelInWhiteBlack) {
    // The label (a plain rectangle) shows the text colour; the face the primary colour.
    // The face reaches 5 points left and right of the label.
    auto make = [](std::optional<Color> text) {
        return platform::ui::Button(Rectangle().frame(10, 10), [] {})
            .buttonStyle(std::make_shared<FlatButton>(FlatButton::Options{
                .textColor = text, .radius = 0, .horizontalPadding = 5, .verticalPadding = 0}))
            .padding(20);
    };
    // The button is 20 x 10 and its face spans x 20...40; the label covers x 25...35, so (30, 25)
    // is label and (21, 25) is face.
    ViewHost light(make(std::nullopt));
    EXPECT_EQ(light.renderImage().pixel(30, 25), (Pixel{255, 255, 255, 255}));
    // 0.85 × 255 rounds to 217.
    EXPECT_EQ(light.renderImage().pixel(21, 25), (Pixel{0, 0, 0, 217})) << "primary: 0.85 black";
    ViewHost dark(make(std::nullopt));
    dark.setColorScheme(platform::ui::ColorScheme::dark);
    // The same view in the dark scheme has a black label.
    EXPECT_EQ(dark.renderImage().pixel(30, 25), (Pixel{0, 0, 0, 255}));
    ViewHost given(make(Color::rgb(0, 1, 0)));
    EXPECT_EQ(given.renderImage().pixel(30, 25), (Pixel{0, 255, 0, 255}));
}

TEST(FlatButton, PressedColourFallsBackToTheUnblendedColour) {
    const Color noComponents = Color::rgb(std::nan(""), 0, 0);
    // A colour with NaN red, passed as either argument, gives a plain colour that keeps the NaN.
    for (const Color& pressed : {FlatButton::pressedColorFor(noComponents, Color::white()),
                                 FlatButton::pressedColorFor(std::nullopt, noComponents)}) {
        EXPECT_FALSE(pressed.isDynamic()) << "not a blend";
        EXPECT_TRUE(std::isnan(pressed.resolve(platform::ui::ColorScheme::light).red));
    }
    // With usable colours the result is a dynamic blend.
    EXPECT_TRUE(FlatButton::pressedColorFor(std::nullopt, Color::white()).isDynamic());
}

TEST(FlatButton, ACircleFaceIgnoresTheRadius) {
    // The face of 40 x 20 at x 20...60: a circle is 20 wide in its middle; a square-cornered
    // face fills the left end.
    Fixture square(flat({.color = Color::black(), .radius = 0}));
    EXPECT_EQ(square.at(21, 30).alpha, 255);
    Fixture circle(flat({.color = Color::black(), .circle = true, .radius = 0}));
    // A circle's diameter is the face height, 20, so it covers x 30...50 and leaves x 21 empty.
    EXPECT_EQ(circle.at(21, 30).alpha, 0);
    EXPECT_EQ(circle.at(40, 30).alpha, 255);
}

TEST(FlatButton, StretchTakesTheWidthOffered) {
    ViewHost host(platform::ui::Button(View(Color::clear()).frame(10, 10), [] {})
                      .buttonStyle(flat({.color = Color::black(), .width = 30.0, .stretch = true}))
                      .frame(100, 10));
    const auto image = host.renderImage();
    // The face is drawn at x 2 and x 97 of the 100-wide frame, beyond its width of 30.
    EXPECT_EQ(image.pixel(2, 5).alpha, 255);
    EXPECT_EQ(image.pixel(97, 5).alpha, 255);
}

TEST(ToggleButton, CornerRadiusRule) {
    // Height 20 gives 8 and height 30 gives 12, both 0.4 × height. With no height the radius is
    // also 8, and an explicit radius overrides the rule.
    EXPECT_EQ(ToggleButton(Binding<bool>::constant(true), {.height = 20.0}).radius(), 8);
    EXPECT_EQ(ToggleButton(Binding<bool>::constant(true), {.height = 30.0}).radius(), 12);
    EXPECT_EQ(ToggleButton(Binding<bool>::constant(true)).radius(), 8);
    EXPECT_EQ(ToggleButton(Binding<bool>::constant(true), {.radius = 3.0, .height = 30.0}).radius(),
              3);
}

TEST(ToggleButton, FaceAndLabelFollowTheFlag) {
    // The label (a plain rectangle) lies at x 8...18, y 4...14; the 40-wide face reaches
    // 7 points past the 26 x 18 button on each side.
    struct Case {
        const char* name;
        Color color;
        bool on;
        bool hovered;
        bool darkLabel;
        uint8_t faceAlpha;
    };
    // The face alphas 191, 38, 204 and 51 are 0.75, 0.15, 0.8 and 0.2 of 255.
    const std::vector<Case> cases{
        {"on, light colour", Color::white(), true, false, true, 191},
        {"on, dark colour", palette::almostBlack(), true, false, false, 191},
        {"off, light colour: primary", Color::white(), false, false, true, 38},
        {"off, dark colour: primary", palette::almostBlack(), false, false, true, 38},
        {"on and hovered: 0.8", palette::almostBlack(), true, true, false, 204},
        {"off and hovered: 0.2", Color::white(), false, true, true, 51},
    };
    for (const auto& c : cases) {
        auto style = std::make_shared<ToggleButton>(
            Binding<bool>::constant(c.on),
            ToggleButton::Options{.color = c.color, .width = 40.0, .height = 20.0});
        ViewHost host(
            platform::ui::Button(Rectangle().frame(10, 10), [] {}).buttonStyle(style).padding(10));
        // Built only for the hovered cases, so the hover animation is complete before the picture
        // is taken.
        std::optional<testsupport::AnimationsAtOnce> atOnce;
        if (c.hovered) {
            atOnce.emplace();
            // (23, 19) is the middle of the label once the padding of 10 is added.
            host.mouseMoved({23, 19});
        }
        const auto image = host.renderImage();
        const Pixel label = image.pixel(23, 19);
        EXPECT_GT(label.alpha, 200) << c.name;
        EXPECT_EQ(label.red < 40, c.darkLabel) << c.name;
        EXPECT_EQ(label.red > 215, !c.darkLabel) << c.name;
        // x 10 falls on the face, left of the label.
        EXPECT_EQ(image.pixel(10, 19).alpha, c.faceAlpha) << c.name;
    }
}

TEST(ToggleButton, ClicksBetweenTheGlyphsCountAndHoverStrengthensTheFace) {
    bool on = false;
    // The toggle writes its state to the local on.
    Binding<bool> isOn([&] { return on; }, [&](const bool& v) { on = v; });
    Fixture f(std::make_shared<ToggleButton>(isOn, ToggleButton::Options{.color = Color::black(),
                                                                         .width = 40.0,
                                                                         .height = 20.0,
                                                                         .horizontalPadding = 0,
                                                                         .verticalPadding = 0}));
    // Off, the black face shows at 0.15: 38.
    EXPECT_EQ(f.at(40, 30).alpha, 38);
    f.host->mouseMoved({40, 30});
    EXPECT_EQ(f.at(40, 30).alpha, 51) << "off and hovered: 0.2";
    EXPECT_GE(f.edgeAlpha(), 49) << "scale 1.05";
    f.host->mouseDown({40, 30}); // the label is clear: the content shape takes the click
    EXPECT_GT(f.edgeAlpha(), 8);
    EXPECT_LT(f.edgeAlpha(), 30) << "pressed: scale 1.02 wins over the hover's 1.05";
    f.host->mouseUp({40, 30});
    // Pressing and releasing inside counts one click.
    EXPECT_EQ(f.clicks, 1);
}

} // namespace
} // namespace kelvara
