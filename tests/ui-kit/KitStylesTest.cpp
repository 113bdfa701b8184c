/*
 * Tests the kit's styled views by building a view tree, hosting it in the Host fixture at a given
 * size and colour scheme, and reading laid-out frames by id and drawn pixels at chosen points. The
 * views covered are roundBG paddings, foreground and shadow, PickerButton fills and hover,
 * OutlineButton hover, HelpTag placement and ScreenPlacementView pills. Several tests replace the
 * root view with setRootView, passing the fixture's env again, then settle. They check that a
 * style keeps the values it first appeared with. A fresh Host built from the new values shows that
 * those values would otherwise change the result.
 */
#include "tests/ui-kit/HostFixture.hpp"
#include "ui-kit/HelpTag.hpp"
#include "ui-kit/LayoutHelpers.hpp"
#include "ui-kit/OutlineButton.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/PickerButton.hpp"
#include "ui-kit/RoundBG.hpp"
#include "ui-kit/ScreenPlacementView.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kelvara::testing {
namespace {

namespace ui = platform::ui;
using platform::ui::ColorScheme;

// The expected paddings follow one pattern: a radius alone gives a vertical padding of half the
// radius (10 gives 5) and a horizontal one 2.2 times the vertical (5 gives 11, a given 4 gives
// 8.8); values given explicitly are used as they stand.
TEST(RoundBG, PaddingsFollowTheRadiusUnlessGiven) {
    // Each view pads the text "label" (in the case's font); the bare text is measured alone.
    struct Case {
        const char* name;
        std::function<View(const ui::Text&)> pad;
        double vertical;
        double horizontal;
        ui::Font font = ui::Font::body();
    };
    const Case cases[] = {
        {"radius", [](const ui::Text& t) { return roundBG(t, {.radius = 10}); }, 5, 11},
        {"padding", [](const ui::Text& t) { return roundBG(t, 4, {.radius = 10}); }, 4, 8.8},
        {"both", [](const ui::Text& t) { return roundBG(t, 3, 7, {.radius = 10}); }, 3, 7},
        {"none", [](const ui::Text& t) { return roundBG(t, {.radius = 0}); }, 0, 0},
        {"help tag",
         [](const ui::Text& t) {
             return View(HelpTag{Binding<bool>::constant(true), t.string()});
         },
         2.5, 5.5, roundedSystem(9, ui::FontWeight::medium)},
    };
    for (const Case& c : cases) {
        // The padded view and the bare text are hosted separately so the text's own size can be
        // subtracted from the outer frame.
        Host host(c.pad(ui::Text("label").font(c.font)).id("outer"));
        Host bare(ui::Text("label").font(c.font).id("content"));
        const auto inner = bare.frame("content");
        const auto outer = host.frame("outer");
        // A width difference of twice the padding means equal padding on the leading and trailing
        // sides; the 0.01 tolerance absorbs layout rounding.
        EXPECT_NEAR(outer.width() - inner.width(), 2 * c.horizontal, 0.01) << c.name;
        EXPECT_NEAR(outer.height() - inner.height(), 2 * c.vertical, 0.01) << c.name;
    }
}

TEST(RoundBG, KeepsTheShapeItFirstAppearedWith) {
    // A shape without a colour of its own, under a blue foreground.
    const auto make = [](double radius, double padding, bool noFG) {
        // The rectangle has no fill of its own, so its centre pixel shows whichever foreground
        // reaches it: the inherited blue or the primary colour roundBG applies.
        return ui::VStack({roundBG(ui::Rectangle().frame(20, 20).id("c"), padding,
                                   {.radius = radius, .color = Color::clear(), .noFG = noFG})
                               .id("outer")})
            .foregroundColor(Color::rgb(0, 0, 1));
    };
    Host host(make(10, 4, true));
    const auto first = host.frame("outer");
    // The replacement passes the fixture's env again so the new tree gets the same environment
    // object as the first one.
    host.host.setRootView(make(20, 9, false).environmentObject(host.env));
    host.settle();
    // An equal frame means the radius-derived paddings from the first build (radius 10, padding 4)
    // still apply instead of 20 and 9.
    EXPECT_EQ(host.frame("outer"), first) << "radius and paddings kept";
    EXPECT_EQ(host.pixelAt(host.centre("c")).blue, 255) << "noFG kept";
    Host fresh(make(20, 9, false));
    EXPECT_NE(fresh.frame("outer").size, first.size) << "the new values would show";
    EXPECT_EQ(fresh.pixelAt(fresh.centre("c")).blue, 0);
}

TEST(RoundBG, TheContentIsPrimaryUnlessLeftAlone) {
    // A shape without a colour of its own, under a blue foreground.
    const auto textPixel = [](bool noFG) {
        // noFG decides whether roundBG leaves the inherited foreground alone; the 100 x 60 host
        // leaves room around the 20-point square.
        Host host(roundBG(ui::Rectangle().frame(20, 20).id("c"),
                          {.radius = 10, .color = Color::clear(), .noFG = noFG})
                      .foregroundColor(Color::rgb(0, 0, 1)),
                  {100, 60});
        return host.pixelAt(host.centre("c"));
    };
    EXPECT_EQ(textPixel(true).blue, 255) << "the inherited colour";
    // With noFG false the primary foreground replaces the blue, and in the light scheme primary is
    // black, so blue reads 0.
    EXPECT_EQ(textPixel(false).blue, 0) << "primary: black in the light appearance";
}

TEST(RoundBG, CastsABlackShadowOfItsSizeHalfOfItDownward) {
    // The rounded rectangle drawn with the same shadow on its own gives the expected pixels.
    struct Case {
        ColorScheme scheme;
        double opacity;
    };
    // The shadow opacity depends on the scheme: 0.25 in light, 0.75 in dark.
    for (const Case c : {Case{ColorScheme::light, 0.25}, Case{ColorScheme::dark, 0.75}}) {
        Host host(roundBG(View(Color::clear()).frame(40, 20),
                          {.radius = 10, .color = Color::white(), .shadowSize = 6})
                      .id("r"),
                  {100, 80}, c.scheme);
        const auto f = host.frame("r");
        // The reference is a clear view with the measured frame's size and a continuous rounded
        // rectangle behind it, shadowed with radius 6 and offset 3 downward, which is half of
        // shadowSize 6.
        Host expected(View(Color::clear())
                          .frame(f.width(), f.height())
                          .background(ui::RoundedRectangle(10, ui::CornerStyle::continuous)
                                          .fill(Color::white())
                                          .shadow(Color::black().opacity(c.opacity), 6, 0, 3))
                          .id("r"),
                      {100, 80}, c.scheme);
        // Only pixels beside the edges are compared, where the shadow falls.
        EXPECT_EQ(besideEdges(host, f), besideEdges(expected, expected.frame("r"))) << c.opacity;
    }
}

// The hover text switches to black at a luminance of 0.5; a grey of 0.45 still gets white text
// even though isLight's 0.4 threshold would already call that grey light.
TEST(PickerButton, HoverTextIsBlackFromLuminanceOneHalf) {
    EXPECT_EQ(pickerHoverTextColor(Color::white()), Color::black());
    EXPECT_EQ(pickerHoverTextColor(Color::rgb(0.5, 0.5, 0.5)), Color::black());
    EXPECT_EQ(pickerHoverTextColor(Color::rgb(0.45, 0.45, 0.45)), Color::white())
        << "where isLight would already call it light";
    EXPECT_EQ(pickerHoverTextColor(Color::rgb(0, 0, 0)), Color::white());
}

// Two picker buttons "a" (value 1) and "b" (value 2) on a shared choice; the fill is read
// beside the label.
struct Pickers {
    // choice is declared before host, so it is initialised first; host's initialiser calls
    // button(), which copies choice.
    explicit Pickers(int start, PickerButton<int>::Options options = {},
                     ColorScheme scheme = ColorScheme::light)
        : choice(std::make_shared<int>(start)),
          host(ui::HStack({button(1, "a", options), button(2, "b", options)}), {200, 60}, scheme) {}
    // The click action writes value into the shared int, and the style binds to the same int
    // through bindTo, so a click changes which button draws as chosen.
    View button(int value, const char* id, const PickerButton<int>::Options& options) {
        auto c = choice;
        return ui::Button(ui::Text("  "), [c, value] { *c = value; })
            .buttonStyle(std::make_shared<PickerButton<int>>(bindTo(choice), value, options))
            .id(id);
    }
    // The point lies 3 points inside the button's leading edge at mid height, on the fill beside
    // the two-space label.
    platform::render::Pixel fill(const std::string& id) {
        const auto f = host.frame(id);
        return host.pixelAt({f.minX() + 3, f.midY()});
    }
    std::shared_ptr<int> choice;
    Host host;
};

TEST(PickerButton, FillsShowChosenHoveredAndIdleButtons) {
    struct Case {
        ColorScheme scheme;
        std::optional<Color> offColor;
        platform::render::Pixel idle; // the fill of the button not chosen
    };
    // Without offColor, the idle fill is the base colour at a reduced opacity: 0.8 in light (alpha
    // 204 of 255) and 0.5 in dark (alpha 128). A given offColor is drawn opaque in both schemes.
    const Case cases[] = {
        {ColorScheme::light, std::nullopt, {0, 0, 255, 204}}, // the colour at 0.8
        {ColorScheme::dark, std::nullopt, {0, 0, 255, 128}},  // at 0.5
        {ColorScheme::light, Color::rgb(1, 0, 1), {255, 0, 255, 255}},
        {ColorScheme::dark, Color::rgb(1, 0, 1), {255, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        const auto scheme = c.scheme;
        Pickers p(1,
                  {.color = Color::rgb(0, 0, 1),
                   .onColor = Color::rgb(1, 0, 0),
                   .offColor = c.offColor,
                   .hoverColor = Color::rgb(0, 1, 0)},
                  scheme);
        EXPECT_EQ(p.fill("a").red, 255) << "chosen";
        const auto idle = p.fill("b");
        // A tolerance of 2 allows for rounding when the translucent fill is blended into 8-bit
        // pixels.
        EXPECT_NEAR(idle.red, c.idle.red, 2) << c.offColor.has_value();
        EXPECT_NEAR(idle.green, c.idle.green, 2) << c.offColor.has_value();
        EXPECT_NEAR(idle.blue, c.idle.blue, 2) << c.offColor.has_value();
        EXPECT_NEAR(idle.alpha, c.idle.alpha, 2) << c.offColor.has_value();
        p.host.hover("b");
        EXPECT_GT(p.fill("b").green, 200) << "hovered";
        p.host.click("b");
        EXPECT_EQ(*p.choice, 2);
        // After the click b is chosen, so the red onColor replaces the green hover fill even
        // though the pointer is still over it.
        EXPECT_EQ(p.fill("b").red, 255) << "chosen while hovered: the hover look drops at once";
        EXPECT_EQ(p.fill("b").green, 0);
    }
}

TEST(PickerButton, KeepsTheOptionsItFirstAppearedWithAndTheHoverTextThatGoesWithThem) {
    // The label, a plain square, is drawn in the text colour; the fill shows beside it.
    const auto choice = std::make_shared<int>(1);
    const auto make = [&choice](const PickerButton<int>::Options& options) {
        return ui::HStack(
            {ui::Button(ui::Rectangle().frame(10, 10), [] {})
                 .buttonStyle(std::make_shared<PickerButton<int>>(bindTo(choice), 2, options))
                 .id("b")});
    };
    // The button's value 2 differs from the choice of 1, so it is idle; the first options have no
    // offColor and a white hover colour.
    Host host(make({.hoverColor = Color::white()}));
    host.host.setRootView(make({.offColor = Color::rgb(0, 0, 1), .hoverColor = Color::black()})
                              .environmentObject(host.env));
    host.settle();
    const auto f = host.frame("b");
    EXPECT_EQ(host.pixelAt({f.minX() + 3, f.midY()}).blue, 0) << "not the later offColor";
    host.hover("b");
    EXPECT_GT(host.pixelAt({f.minX() + 3, f.midY()}).red, 240) << "the first hover colour";
    // The label square drawn in the text colour reads dark on the white hover fill, so the hover
    // text chosen for the first hover colour is kept.
    EXPECT_LT(host.pixelAt({f.midX(), f.midY()}).red, 40) << "and black text on it";
}

TEST(PickerButton, TheChosenButtonShowsNoHoverEffect) {
    // Button "a" has value 1, which is the starting choice, so it is the chosen one.
    Pickers p(1, {.onColor = Color::rgb(1, 0, 0)});
    const auto before = p.host.frame("a");
    const auto pixelBefore = p.fill("a");
    p.host.hover("a");
    EXPECT_EQ(p.fill("a"), pixelBefore) << "no brightening";
    // drawnBounds includes any scale effect, unlike the layout frame, so an equal width shows that
    // hovering did not grow the button.
    const auto drawn = p.host.host.find("a")->drawnBounds();
    EXPECT_NEAR(drawn.width(), before.width(), 0.01) << "no growth";
}

TEST(OutlineButton, HoverTintsAndGrowsOnlyWhileEnabled) {
    // The same checks run for an enabled and a disabled button; only the enabled one may react to
    // hover.
    for (const bool enabled : {true, false}) {
        Host host(ui::Button(ui::Text("Outline"), [] {})
                      .buttonStyle(std::make_shared<OutlineButton>(OutlineButton::Options{
                          .color = Color::rgb(1, 1, 1), .hoverColor = Color::rgb(1, 0, 0)}))
                      .disabled(!enabled)
                      .id("o"),
                  {200, 60});
        const auto f = host.frame("o");
        // The middle of the top edge: covered by the 2-point outline, grown or not.
        const platform::Point edge{f.midX(), f.minY()};
        const platform::render::Pixel white{255, 255, 255, 255}, red{255, 0, 0, 255};
        EXPECT_EQ(host.pixelAt(edge), white) << "white outline";
        host.hover("o");
        EXPECT_EQ(host.pixelAt(edge), enabled ? red : white) << "tinted red when enabled";
        const auto drawn = host.host.find("o")->drawnBounds();
        // The drawn width grows by kHoverScale only when enabled; 0.5 points of tolerance covers
        // scaling and rounding.
        EXPECT_NEAR(drawn.width(), f.width() * (enabled ? OutlineButton::kHoverScale : 1), 0.5);
    }
}

TEST(HelpTag, ShowsWithoutMovingTheViewAndStaysOnOneLine) {
    // The help tag is anchored at the square's top trailing corner, and a text sits below it to
    // show whether showing the tag pushes anything down.
    const auto make = [](bool shown) {
        return ui::VStack(
            {helpTag(ui::Rectangle().frame(20, 20).id("base"), Binding<bool>::constant(shown),
                     ui::Alignment::topTrailing(), "A long caption on one line"),
             ui::Text("below").id("below")});
    };
    Host host(make(false));
    const auto base = host.frame("base");
    const auto below = host.frame("below");
    // Far left of the 20-point square, along its top: the tag's background once shown, as
    // its caption stays on one wide line.
    const platform::Point farLeft{base.maxX() - 100, base.minY() + 1};
    EXPECT_EQ(host.pixelAt(farLeft).alpha, 0) << "hidden: nothing drawn";
    // The root is rebuilt with the tag shown, and the frames measured while it was hidden are
    // compared with the new ones.
    host.host.setRootView(make(true).environmentObject(host.env));
    host.settle();
    EXPECT_EQ(host.frame("base"), base);
    EXPECT_EQ(host.frame("below"), below);
    EXPECT_GT(host.pixelAt(farLeft).red, 240) << "the tag's white background";
    EXPECT_EQ(host.pixelAt(farLeft).alpha, 255);
}

TEST(ScreenPlacementView, PillsChooseTheirPlacement) {
    auto placement = std::make_shared<std::optional<ScreenCorner>>();
    Host host(View(ScreenPlacementView{bindTo(placement)}));
    // Pill ids are "placement-" followed by the corner's raw value.
    host.click("placement-" + std::to_string(rawValue(ScreenCorner::center)));
    EXPECT_EQ(*placement, ScreenCorner::center);
    host.click("placement-" + std::to_string(rawValue(ScreenCorner::center)));
    // Clicking the already chosen pill keeps the choice rather than clearing it.
    EXPECT_EQ(*placement, ScreenCorner::center) << "again: unchanged";
    host.click("placement-" + std::to_string(rawValue(ScreenCorner::bottomLeft)));
    EXPECT_EQ(*placement, ScreenCorner::bottomLeft);
    // The pill with id placement-2 must lie wholly left of and above placement-1, which places
    // them in different rows and columns.
    const auto topLeft = host.frame("placement-2");
    const auto bottomRight = host.frame("placement-1");
    EXPECT_LT(topLeft.maxX(), bottomRight.minX());
    EXPECT_LT(topLeft.maxY(), bottomRight.minY()) << "a three-by-three grid";
}

} // namespace
} // namespace kelvara::testing
