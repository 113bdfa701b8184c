/*
 * Renders a lone BigSurSlider into an image and checks pixel colours to pin down its look: where
 * the fill ends and the knob sits for a value, the knob's shadow, clamping and NaN, the default
 * colours, the mark, the value text, the disabled and hovered states, and the symbol. Look holds a
 * test's inputs. render() builds a host, updates it, lets the test act on it, and takes the
 * picture. The colour predicates give each expected colour a tolerance.
 */
#include "platform/render/Image.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"
#include "tests/support/AnimationsAtOnce.hpp"
#include "tests/ui-kit/HostFixture.hpp"
#include "ui-kit/BigSurSlider.hpp"
#include "ui-kit/Palette.hpp"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace kelvara {
namespace {

using platform::render::Pixel;
using platform::ui::ViewHost;

// A 200 x 22 slider alone: the travel is 178 points; the middle row is y = 11.
struct Look {
    float value;
    BigSurSlider::Options options{};
    bool disabled = false;
    // Shared, so a test can set draggingSlider once and each render of the same Look sees it.
    std::shared_ptr<EnvState> env = std::make_shared<EnvState>();

    platform::render::Image render(const std::function<void(ViewHost&)>& before = {}) const {
        const testsupport::AnimationsAtOnce atOnce;
        ViewHost host(View(BigSurSlider(Binding<float>::constant(value), options))
                          .disabled(disabled)
                          .environmentObject(env));
        // The first update lays the slider out before a test moves the pointer over it or the
        // picture is taken.
        host.update();
        if (before) {
            before(host);
        }
        auto image = host.renderImage();
        // What the pointer started (a delayed hover report) ends with the picture.
        platform::runtime::ExecutorDriver::shared().advance(std::chrono::seconds(1));
        return image;
    }
};

bool near(Pixel p, int r, int g, int b, int tolerance = 3) {
    return std::abs(p.red - r) <= tolerance && std::abs(p.green - g) <= tolerance &&
           std::abs(p.blue - b) <= tolerance && p.alpha == 255;
}
// Black at 0.1 over nothing (a little more where the knob's shadow reaches).
bool isTrack(Pixel p) {
    // 0.1 of 255 is an alpha of about 26, and the upper bound of 45 leaves room for the shadow's
    // extra darkness.
    return p.red < 20 && p.green < 20 && p.blue < 20 && p.alpha >= 22 && p.alpha <= 45;
}
bool isPeach(Pixel p) {
    return near(p, 255, 199, 148);
}
bool isGold(Pixel p) {
    return near(p, 255, 184, 46);
}

TEST(BigSurSliderLook, FillAndKnobFollowTheValue) {
    struct Case {
        float value;
        double fillEnd; // p x 178 + 11
        double knobMid; // p x 178 + 11
    };
    // A value p lands at p × 178 + 11: 0.75 gives 133.5 + 11 = 144.5, 0.25 gives 55.5, and 0.5
    // gives 100.
    for (const Case c :
         {Case{0.75f, 144.5, 144.5}, Case{0.25f, 55.5, 55.5}, Case{0.5f, 100, 100}}) {
        const auto image = Look{c.value}.render();
        // The knob is 22 high, so its radius is 11: 30 points left of the fill's end is peach, the
        // centre is gold, and 14 points past the centre, beyond the radius, is track.
        EXPECT_TRUE(isPeach(image.pixel(static_cast<int>(c.fillEnd) - 30, 11))) << c.value;
        EXPECT_TRUE(isGold(image.pixel(static_cast<int>(c.knobMid), 11))) << c.value;
        EXPECT_TRUE(isTrack(image.pixel(static_cast<int>(c.fillEnd) + 14, 11))) << c.value;
        EXPECT_TRUE(isTrack(image.pixel(static_cast<int>(c.knobMid) + 14, 1)))
            << "the knob is round: track beside its top " << c.value;
    }
}

TEST(BigSurSliderLook, TheFillEndsUnderTheKnobsCentreExceptAtExactlyOne) {
    // A clear knob lets the fill's end show: at p × 178 + 11, or all 200 points at exactly 1.
    struct Case {
        float value;
        int x;
        bool filled;
    };
    // At 1 the fill spans all 200 points, so 198 is filled; at 0.999 it ends near 0.999 × 178 + 11
    // ≈ 188.8, so 187 is filled and 190 is not; at 0.5 it ends at 100, and at 0 it ends at 11.
    const Case cases[] = {
        {1, 198, true},   {1, 192, true},     {0.999f, 187, true}, {0.999f, 190, false},
        {0.5f, 98, true}, {0.5f, 101, false}, {0, 9, true},        {0, 12, false},
    };
    for (const Case c : cases) {
        const auto image = Look{c.value, {.knobColor = Color::clear()}}.render();
        EXPECT_EQ(isPeach(image.pixel(c.x, 11)), c.filled) << c.value << " at " << c.x;
        EXPECT_EQ(isTrack(image.pixel(c.x, 11)), !c.filled) << c.value << " at " << c.x;
    }
}

TEST(BigSurSliderLook, TheKnobsShadowDarkensWithTheValueUpTo0_3) {
    // Knobs at whole points (value n / 178). The shadow darkens the fill left of the knob by
    // its opacity, min(value, 0.3): compared with the shade at 0.5, whose opacity is 0.3.
    const auto shade = [](float value) {
        // The knob's left edge for n / 178 is its centre n + 11 less the radius 11, which is n, so
        // the four pixels just left of it lie under the shadow.
        const int left = static_cast<int>(std::lround(value * 178));
        const auto image = Look{value}.render();
        int sum = 0;
        for (int dx = 1; dx <= 4; ++dx) {
            const Pixel p = image.pixel(left - dx, 11);
            // Sums how far each pixel falls below the fill colour; with no shadow this is about 0.
            sum += (255 - p.red) + (200 - p.green) + (148 - p.blue);
        }
        return sum;
    };
    const double atHalf = shade(89.f / 178);
    ASSERT_GT(atHalf, 100) << "a visible shadow";
    struct Case {
        float value;
        double opacity;
    };
    for (const Case c : {Case{18.f / 178, 18.0 / 178}, Case{36.f / 178, 36.0 / 178},
                         Case{54.f / 178, 0.3}, Case{160.f / 178, 0.3}, Case{1, 0.3}}) {
        // The ratio to the shade at 0.5 should match opacity / 0.3. For example, 18/178 ≈ 0.101
        // gives about 0.34, while 54/178 ≈ 0.303 and above cap at 1.
        EXPECT_NEAR(shade(c.value) / atHalf, c.opacity / 0.3, 0.06) << c.value;
    }
}

TEST(BigSurSliderLook, ValuesOutsideTheRangeDrawClamped) {
    struct Case {
        float value;
        int knobAt;
        int trackAt;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values below 0 and NaN draw like 0, with the knob at 11; values above 1 and infinity draw
    // like 1, with the knob at 178 + 11 = 189. So 40 shows track when clamped to 0, and 160 shows
    // fill when clamped to 1.
    for (const Case c : {Case{0, 11, 40}, Case{-3, 11, 40}, Case{nan, 11, 40}, Case{7, 189, 160},
                         Case{std::numeric_limits<float>::infinity(), 189, 160}}) {
        const auto image = Look{c.value}.render();
        EXPECT_TRUE(isGold(image.pixel(c.knobAt, 11))) << c.value;
        // c.value > 1 is false for NaN, so NaN is expected to show track like 0.
        EXPECT_EQ(c.value > 1, isPeach(image.pixel(c.trackAt, 11))) << c.value;
        EXPECT_EQ(!(c.value > 1), isTrack(image.pixel(c.trackAt, 11))) << c.value;
    }
}

TEST(BigSurSliderLook, NoValueMeansNoFillAndNoKnobShadow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto image = Look{nan}.render();
    const auto zero = Look{0}.render();
    // Left of the knob's centre the fill of a 0 shows under the knob's round edge; nothing
    // shows there for an unknown value but the track.
    EXPECT_LT(image.pixel(1, 4).alpha, 60) << "only the track shows there";
    EXPECT_GT(zero.pixel(1, 4).red, 200) << "the fill of 0 under the knob's edge";
    EXPECT_GT(zero.pixel(1, 4).alpha, 150);
}

TEST(BigSurSliderLook, WithoutColoursTheFillIsTheAccentAndTheKnobGold) {
    // While the scope lives the accent is mint, and a slider without its own colour fills with it.
    const testing::AccentScope mint(palette::mint());
    const auto image = Look{0.5f}.render();
    EXPECT_TRUE(near(image.pixel(40, 11), 106, 212, 143)) << "mint";
    EXPECT_TRUE(isGold(image.pixel(100, 11)));
    const auto coloured = Look{0.5f, {.color = Color::rgb(0, 0, 1)}}.render();
    EXPECT_TRUE(near(coloured.pixel(40, 11), 0, 0, 255));
    EXPECT_TRUE(isGold(coloured.pixel(100, 11))) << "a plain colour leaves the knob gold";
    const Binding<std::optional<Color>> bound =
        Binding<std::optional<Color>>::constant(Color::rgb(0, 1, 0));
    const auto following = Look{0.5f, {.colorBinding = bound}}.render();
    EXPECT_TRUE(near(following.pixel(100, 11), 0, 255, 0)) << "the knob follows the bound fill";
}

TEST(BigSurSliderLook, TheMarkShowsAboveZeroAndClampsToTheEnd) {
    // The mark is read one point past mark × 178: 0.5 gives 89, read at 90, and 1.5 counts as 1,
    // read at 179.
    auto withMark = [](float value, float mark) {
        return Look{value, {.mark = Binding<float>::constant(mark)}}.render();
    };
    auto isMarkRed = [](Pixel p) { return p.red > 200 && p.green < 120 && p.blue < 140; };
    EXPECT_TRUE(isMarkRed(withMark(0.25f, 0.5f).pixel(90, 11))) << "at 0.5 x 178";
    EXPECT_TRUE(isTrack(withMark(0.25f, 0).pixel(90, 11))) << "0 hides it";
    EXPECT_TRUE(isMarkRed(withMark(0, 1.5f).pixel(179, 11))) << "1.5 draws at the travel's end";
}

TEST(BigSurSliderLook, TheValueOnTheKnobOnRequest) {
    auto darkPixels = [](const platform::render::Image& image) {
        int count = 0;
        // A 13 × 11 box around the knob's centre (100, 11), where the value's digits are drawn.
        for (int x = 94; x < 107; ++x) {
            for (int y = 6; y < 17; ++y) {
                const Pixel p = image.pixel(x, y);
                count += p.red < 100 && p.alpha > 200 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(darkPixels(Look{0.5f}.render()), 0);
    EXPECT_GT(darkPixels(Look{0.5f, {.showValue = Binding<bool>::constant(true)}}.render()), 5)
        << "\"50\" in black on the gold knob";
}

TEST(BigSurSliderLook, ADisabledSliderIsDrawnDullerExceptItsTrack) {
    const auto image = Look{0.5f, {}, true}.render();
    EXPECT_FALSE(isPeach(image.pixel(40, 11)));
    const Pixel fill = image.pixel(40, 11);
    // Peach's red minus blue is 255 − 148 = 107; a duller fill has a smaller gap.
    EXPECT_LT(fill.red - fill.blue, 255 - 148) << "less saturated than the peach";
    // x = 170 lies right of the knob, past 100 + 11, where only track shows.
    EXPECT_TRUE(isTrack(image.pixel(170, 11)));
}

TEST(BigSurSliderLook, TheKnobDarkensWhileAHoveredSliderIsDragged) {
    Look look{0.5f};
    // Dragging alone leaves the knob gold; it darkens only once the pointer is also over it.
    look.env->draggingSlider = true;
    const auto idle = look.render();
    EXPECT_TRUE(isGold(idle.pixel(100, 11))) << "dragged but not hovered";
    const auto hovered = look.render([](ViewHost& host) {
        host.mouseMoved({100, 11});
        host.update();
    });
    // Gold 255, 184, 46 less 0.2 brightness (about 51) gives roughly 204, 133, and 0 after
    // clamping.
    EXPECT_TRUE(near(hovered.pixel(100, 11), 204, 133, 0, 4)) << "brightness -0.2";
}

TEST(BigSurSliderLook, TheEnableButtonShowsOnlyWhileADisabledSliderIsHovered) {
    Look look{0.5f, {.enableText = "Enable", .enable = [] {}}, true};
    auto redPixels = [](const platform::render::Image& image) {
        int count = 0;
        // Row 3 between x = 60 and 140 is where the red of the enable button is counted.
        for (int x = 60; x < 140; ++x) {
            const Pixel p = image.pixel(x, 3);
            count += p.red > 200 && p.green < 150 ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(redPixels(look.render()), 0);
    EXPECT_GT(redPixels(look.render([](ViewHost& host) {
                  host.mouseMoved({100, 11});
                  host.update();
              })),
              10);
}

TEST(BigSurSliderLook, TheSymbolIsDrawnInTheTextColourOfTheFill) {
    // The symbol's middle, at (10.5, 11): black at 0.6 over the peach fill without a colour;
    // white at 0.9 over a dark fill.
    const auto plain = Look{0.5f, {.image = "sun.max.fill"}}.render();
    // Black at 0.6 over peach leaves 0.4 of it: 255 × 0.4 = 102, 199 × 0.4 ≈ 80, 148 × 0.4 ≈ 59.
    EXPECT_TRUE(near(plain.pixel(10, 11), 102, 80, 59, 4));
    const auto dark =
        Look{0.5f, {.image = "sun.max.fill", .color = palette::almostBlack()}}.render();
    // White at 0.9 over the near-black fill leaves about 232 in each channel.
    EXPECT_TRUE(near(dark.pixel(10, 11), 232, 232, 232, 4));
    const auto given =
        Look{0.5f, {.image = "sun.max.fill", .imgColor = Color::rgb(0, 0, 1)}}.render();
    // Blue at 0.6 over peach leaves red and green as black did, and blue is 0.6 × 255 + 0.4 × 148
    // ≈ 212.
    EXPECT_TRUE(near(given.pixel(10, 11), 102, 80, 212, 4)) << "a dark colour at 0.6";
}

} // namespace
} // namespace kelvara
