#include "tests/ui-kit/HostFixture.hpp"
#include "ui-kit/HelpTag.hpp"
#include "ui-kit/OutlineButton.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/PickerButton.hpp"
#include "ui-kit/RoundBG.hpp"
#include "ui-kit/ScreenPlacementView.hpp"

#include <memory>

namespace kelvara::testing {
namespace {

namespace ui = platform::ui;
using platform::ui::ColorScheme;

TEST(RoundBG, PaddingsFollowTheRadiusUnlessGiven) {
    struct Case {
        std::function<View(const View&)> apply;
        double vertical;
        double horizontal;
    };
    const Case cases[] = {
        {[](const View& v) { return roundBG(v, {.radius = 10}); }, 5, 11},
        {[](const View& v) { return roundBG(v, 4, {.radius = 10}); }, 4, 8.8},
        {[](const View& v) { return roundBG(v, 3, 7, {.radius = 10}); }, 3, 7},
        {[](const View& v) { return roundBG(v, {.radius = 0}); }, 0, 0},
    };
    for (const Case& c : cases) {
        Host host(c.apply(ui::Text("label").id("content")).id("outer"));
        const auto inner = host.frame("content");
        const auto outer = host.frame("outer");
        EXPECT_NEAR(outer.width() - inner.width(), 2 * c.horizontal, 0.01);
        EXPECT_NEAR(outer.height() - inner.height(), 2 * c.vertical, 0.01);
    }
}

TEST(RoundBG, TheContentIsPrimaryUnlessLeftAlone) {
    // A shape without a colour of its own, under a blue foreground.
    const auto textPixel = [](bool noFG) {
        Host host(roundBG(ui::Rectangle().frame(20, 20).id("c"),
                          {.radius = 10, .color = Color::clear(), .noFG = noFG})
                      .foregroundColor(Color::rgb(0, 0, 1)),
                  {100, 60});
        return host.pixelAt(host.centre("c"));
    };
    EXPECT_EQ(textPixel(true).blue, 255) << "the inherited colour";
    EXPECT_EQ(textPixel(false).blue, 0) << "primary: black in the light appearance";
}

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
    explicit Pickers(int start, PickerButton<int>::Options options = {},
                     ColorScheme scheme = ColorScheme::light)
        : choice(std::make_shared<int>(start)),
          host(ui::HStack({button(1, "a", options), button(2, "b", options)}), {200, 60}, scheme) {}
    View button(int value, const char* id, const PickerButton<int>::Options& options) {
        auto c = choice;
        return ui::Button(ui::Text("  "), [c, value] { *c = value; })
            .buttonStyle(std::make_shared<PickerButton<int>>(bindTo(choice), value, options))
            .id(id);
    }
    platform::render::Pixel fill(const std::string& id) {
        const auto f = host.frame(id);
        return host.pixelAt({f.minX() + 3, f.midY()});
    }
    std::shared_ptr<int> choice;
    Host host;
};

TEST(PickerButton, FillsShowChosenHoveredAndIdleButtons) {
    const PickerButton<int>::Options options{.color = Color::rgb(0, 0, 1),
                                             .onColor = Color::rgb(1, 0, 0),
                                             .hoverColor = Color::rgb(0, 1, 0)};
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        Pickers p(1, options, scheme);
        EXPECT_EQ(p.fill("a").red, 255) << "chosen";
        const double idle = scheme == ColorScheme::dark ? 0.5 : 0.8;
        EXPECT_NEAR(p.fill("b").alpha, 255 * idle, 2) << "the colour at its idle opacity";
        p.host.hover("b");
        EXPECT_GT(p.fill("b").green, 200) << "hovered";
        p.host.click("b");
        EXPECT_EQ(*p.choice, 2);
        EXPECT_EQ(p.fill("b").red, 255) << "chosen while hovered: the hover look drops at once";
        EXPECT_EQ(p.fill("b").green, 0);
    }
}

TEST(PickerButton, TheChosenButtonShowsNoHoverEffect) {
    Pickers p(1, {.onColor = Color::rgb(1, 0, 0)});
    const auto before = p.host.frame("a");
    const auto pixelBefore = p.fill("a");
    p.host.hover("a");
    EXPECT_EQ(p.fill("a"), pixelBefore) << "no brightening";
    const auto drawn = p.host.host.find("a")->drawnBounds();
    EXPECT_NEAR(drawn.width(), before.width(), 0.01) << "no growth";
}

TEST(OutlineButton, HoverTintsAndGrowsOnlyWhileEnabled) {
    for (const bool enabled : {true, false}) {
        Host host(ui::Button(ui::Text("Outline"), [] {})
                      .buttonStyle(std::make_shared<OutlineButton>(OutlineButton::Options{
                          .color = Color::rgb(1, 1, 1), .hoverColor = Color::rgb(1, 0, 0)}))
                      .disabled(!enabled)
                      .id("o"),
                  {200, 60});
        const auto f = host.frame("o");
        const platform::Point edge{f.minX() + 1, f.midY()};
        EXPECT_EQ(host.pixelAt(edge).green, 255) << "white outline";
        host.hover("o");
        EXPECT_EQ(host.pixelAt(edge).green, enabled ? 0 : 255) << "tinted red when enabled";
        const auto drawn = host.host.find("o")->drawnBounds();
        EXPECT_NEAR(drawn.width(), f.width() * (enabled ? OutlineButton::kHoverScale : 1), 0.5);
    }
}

TEST(HelpTag, ShowsWithoutMovingTheViewAndStaysOnOneLine) {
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
    host.click("placement-" + std::to_string(rawValue(ScreenCorner::center)));
    EXPECT_EQ(*placement, ScreenCorner::center);
    host.click("placement-" + std::to_string(rawValue(ScreenCorner::center)));
    EXPECT_EQ(*placement, ScreenCorner::center) << "again: unchanged";
    host.click("placement-" + std::to_string(rawValue(ScreenCorner::bottomLeft)));
    EXPECT_EQ(*placement, ScreenCorner::bottomLeft);
    const auto topLeft = host.frame("placement-2");
    const auto bottomRight = host.frame("placement-1");
    EXPECT_LT(topLeft.maxX(), bottomRight.minX());
    EXPECT_LT(topLeft.maxY(), bottomRight.minY()) << "a three-by-three grid";
}

} // namespace
} // namespace kelvara::testing
