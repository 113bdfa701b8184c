/*
 * Tests ShakeEffect and UpDownButtons. ShakeEffect moves its content sideways by a sine of its
 * position while layout stays where it is; the tests check the offsets, the drawn pixels, and,
 * with animations running over time, the offset at set times as ExecutorDriver advances the clock.
 * The UpDownButtons tests check sizes and the accent colour on the face, the direction passed to
 * onPress, clicks with no handler, and which button's z-index is higher after hovering.
 */
#include "tests/ui-kit/HostFixture.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/ShakeEffect.hpp"
#include "ui-kit/UpDownButtons.hpp"

#include <algorithm>
#include <chrono>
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
    // One full period per unit of position with amplitude 5: 0.25 gives −5, 0.75 gives +5, and
    // whole positions give 0, so 2 and 1.25 repeat 0 and 0.25.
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
    // A 20-wide square centred in a 60-wide host: (60 − 20) / 2 = 20.
    EXPECT_EQ(f.minX(), 20) << "layout unchanged";
    EXPECT_EQ(host.pixelAt({f.minX() - 3, f.midY()}).red, 255) << "drawn 5 points left";
    // Drawn 5 to the left, the square's right edge is at maxX − 5, so 3 inside the laid-out edge
    // is already empty.
    EXPECT_EQ(host.pixelAt({f.maxX() - 3, f.midY()}).alpha, 0);
}

// A red square that shakes once, animated linearly over a second, when its flag flips.
struct Shaking {
    bool shake;
    View body(ui::Context&) const {
        // The flag maps to position 1.0 or 0.0, and the animation tied to shake runs when it
        // flips, so the position goes from 0 to 1 over one linear second.
        return ShakeEffect(shake ? 1.0 : 0.0)
            .apply(ui::Rectangle().fill(Color::rgb(1, 0, 0)).frame(20, 20).id("square"))
            .animation(ui::Animation::linear(1), shake);
    }
};

TEST(ShakeEffect, AnimatedItDrawsEachFramesOffsetAndComesToRest) {
    // Turned off so the animation runs over time and can be sampled; a Host is not used, since its
    // animations finish at once.
    ui::setAnimationsCompleteImmediately(false);
    ui::ViewHost host(View(Shaking{false}), platform::Size{60, 40});
    host.update();
    // Taken before the flip, as the reference for the drawn offsets.
    const auto f = *host.frameOf("square");
    host.setRootView(View(Shaking{true}));
    host.update();
    // Where the square's left edge is drawn at each time: position p = t, offset −5 sin 2πp.
    struct Case {
        int ms;
        double left;
    };
    int now = 0;
    for (const Case c : {Case{250, f.minX() - 5}, Case{500, f.minX()}, Case{750, f.minX() + 5},
                         Case{1100, f.minX()}}) {
        // The clock only moves forward, so each step advances by the gap to the case's time: 250,
        // 250, 250, then 350.
        platform::runtime::ExecutorDriver::shared().advance(std::chrono::milliseconds(c.ms - now));
        now = c.ms;
        const auto image = host.renderImage();
        const int y = static_cast<int>(f.midY());
        // One point right of the expected left edge must be red and one point left of it clear,
        // pinning the edge to within a point.
        EXPECT_EQ(image.pixel(static_cast<int>(c.left) + 1, y).red, 255) << c.ms;
        EXPECT_EQ(image.pixel(static_cast<int>(c.left) - 1, y).alpha, 0) << c.ms;
    }
    EXPECT_FALSE(host.hasRunningAnimations()) << "at rest";
}

TEST(UpDownButtons, SizesAndColoursFollowTheArguments) {
    const AccentScope mint(palette::mint());
    // Two buttons of size 30 stacked vertically make a pair 30 wide and 60 high.
    Host host(View(UpDownButtons{.radius = 8, .size = 30}).id("pair"), {100, 100});
    EXPECT_NEAR(host.frame("up").width(), 30, 0.01);
    EXPECT_NEAR(host.frame("up").height(), 30, 0.01);
    EXPECT_NEAR(host.frame("pair").height(), 60, 0.01);
    EXPECT_NEAR(host.frame("pair").width(), 30, 0.01);
    const auto f = host.frame("down");
    // (4, 6) from the lower-left corner lies about 4.5 from the centre of an 8-radius rounding, so
    // the face is sampled and not the cut-away corner.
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
    // Nothing to call: a click is taken and does nothing (an empty call would throw).
    Host silent(View(UpDownButtons{.size = 30}), {100, 100});
    for (const char* id : {"up", "down"}) {
        // The button itself must be on the hit path, so the EXPECT_NO_THROW below tests a click
        // that reaches it and not a miss.
        const auto path = silent.host.hitTest(silent.centre(id));
        ASSERT_TRUE(std::any_of(path.begin(), path.end(),
                                [id](const ui::Node* n) { return n->view().ownId() == id; }))
            << "the click lands on the button " << id;
        EXPECT_NO_THROW(silent.click(id)) << id;
    }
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
