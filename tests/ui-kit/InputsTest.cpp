#include "platform/ui/GeometryEffect.hpp"
#include "tests/ui-kit/HostFixture.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/ShakeEffect.hpp"
#include "ui-kit/UpDownButtons.hpp"

#include <vector>

namespace kelvara::testing {
namespace {

namespace ui = platform::ui;
using Direction = UpDownButtons::ButtonDirection;

TEST(ShakeEffect, OffsetsFollowTheSine) {
    struct Case {
        double position;
        double x;
    };
    for (const Case c : {Case{0, 0}, Case{0.25, -5}, Case{0.5, 0}, Case{0.75, 5}, Case{1, 0},
                         Case{2, 0}, Case{1.25, -5}}) {
        const auto t = ShakeEffect(c.position).transform();
        EXPECT_NEAR(t.tx, c.x, 1e-9) << c.position;
        EXPECT_EQ(t.ty, 0) << c.position;
    }
    EXPECT_EQ(ShakeEffect(2).position, 2.0) << "made from a number of shakes";
}

TEST(ShakeEffect, MovesTheDrawnContent) {
    Host host(
        ShakeEffect(0.25).apply(ui::Rectangle().fill(Color::rgb(1, 0, 0)).frame(20, 20)).id("s"),
        {60, 40});
    const auto f = host.frame("s");
    EXPECT_EQ(f.minX(), 20) << "layout unchanged";
    EXPECT_EQ(host.pixelAt({f.minX() - 3, f.midY()}).red, 255) << "drawn 5 points left";
    EXPECT_EQ(host.pixelAt({f.maxX() - 3, f.midY()}).alpha, 0);
}

// The values of the geometry effect around the view with the id.
std::vector<double> effectAround(ui::ViewHost& host, const std::string& id) {
    for (const ui::Node* node = host.find(id); node; node = node->parent()) {
        if (auto v = ui::presentedEffectValues(*node); !v.empty()) {
            return v;
        }
    }
    return {};
}

// A square that shakes when its flag flips, animated on the virtual clock.
struct Shaking {
    bool shake;
    View body(ui::Context&) const {
        return ShakeEffect(shake ? 2.0 : 0.0)
            .apply(ui::Rectangle().frame(20, 20).id("field"))
            .animation(ui::Animation::defaultAnimation().repeatCount(2).speed(1.5), shake);
    }
    bool operator==(const Shaking&) const = default;
};

TEST(ShakeEffect, AnimatedItShakesBothWaysAndComesToRest) {
    ui::setAnimationsCompleteImmediately(false);
    ui::ViewHost host(View(Shaking{false}), platform::Size{60, 40});
    host.update();
    host.setRootView(View(Shaking{true}));
    host.update();
    double least = 0, most = 0;
    for (int i = 0; i < 200; ++i) {
        platform::runtime::ExecutorDriver::shared().advance(std::chrono::milliseconds(5));
        host.update();
        const auto v = effectAround(host, "field");
        if (v.empty()) {
            continue;
        }
        const double x = ShakeEffect::offsetAt(v[0]);
        least = std::min(least, x);
        most = std::max(most, x);
    }
    EXPECT_NEAR(least, -5, 0.5);
    EXPECT_NEAR(most, 5, 0.5);
    const auto rest = effectAround(host, "field");
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NEAR(ShakeEffect::offsetAt(rest[0]), 0, 1e-6) << "at rest in place";
    ui::setAnimationsCompleteImmediately(true);
}

TEST(UpDownButtons, SizesAndColoursFollowTheArguments) {
    setAccent(palette::mint());
    Host host(View(UpDownButtons{.radius = 8, .size = 30}).id("pair"), {100, 100});
    EXPECT_NEAR(host.frame("up").width(), 30, 0.01);
    EXPECT_NEAR(host.frame("up").height(), 30, 0.01);
    EXPECT_NEAR(host.frame("pair").height(), 60, 0.01);
    EXPECT_NEAR(host.frame("pair").width(), 30, 0.01);
    const auto f = host.frame("down");
    const auto face = host.pixelAt({f.minX() + 4, f.maxY() - 6});
    EXPECT_NEAR(face.red, 106, 4) << "the accent without a colour";
    EXPECT_NEAR(face.green, 212, 4);
}

TEST(UpDownButtons, ClicksReportTheirDirection) {
    std::vector<Direction> pressed;
    Host host(
        View(UpDownButtons{.size = 30, .onPress = [&](Direction d) { pressed.push_back(d); }}),
        {100, 100});
    host.click("up");
    host.click("down");
    host.click("up");
    EXPECT_EQ(pressed, (std::vector<Direction>{Direction::up, Direction::down, Direction::up}));
    Host silent(View(UpDownButtons{.size = 30}), {100, 100});
    silent.click("up"); // nothing to call: nothing happens
}

TEST(UpDownButtons, TheLastHoveredButtonStaysOnTop) {
    Host host(View(UpDownButtons{.size = 30}), {100, 100});
    const auto zOf = [&](const char* id) {
        const auto* node = host.host.find(id);
        return node->view().zIndex(*node);
    };
    EXPECT_GT(zOf("down"), zOf("up")) << "minus on top at the start";
    host.hover("up");
    host.leave();
    EXPECT_GT(zOf("up"), zOf("down")) << "plus stays on top after leaving";
    host.hover("down");
    EXPECT_GT(zOf("down"), zOf("up"));
}

} // namespace
} // namespace kelvara::testing
