#include "ui-kit/HomekitSlider.hpp"

#include "platform/appkit/Application.hpp"
#include "tests/ui-kit/HostFixture.hpp"
#include "tests/ui-kit/SliderFixture.hpp"
#include "ui-kit/Palette.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace kelvara::testing {
namespace {

using platform::input::EventPhase;
using platform::render::Pixel;

// One 80 x 160 tile "tile" bound to `model->a`, with a white fill and a red tint while
// active, so the picture tells the two looks apart.
class TileTest : public SliderTest {
protected:
    void showTile(HomekitSlider::Options options = {.color = Color::white(),
                                                    .hoverColor = Color::rgb(1, 0, 0)}) {
        // The tile is made afresh at every evaluation, so a change of the model reaches it.
        struct Observing {
            std::shared_ptr<Model> model;
            HomekitSlider::Options options;
            View body(ui::Context& context) const {
                context.observe(model);
                return View(HomekitSlider(Model::bind(model->a), options)).id("tile").padding(40);
            }
        };
        panel = PanelWindow::create(KelvaraView(palette::red(), Observing{model, options}),
                                    platform::appkit::Screen::screens().at(0), std::nullopt);
        panel->show({.point = Point{100, 100}});
        // Entering subscribes with the current event first: start from a plain pointer move.
        platform::appkit::Event moved;
        moved.type = EventType::mouseMoved;
        platform::appkit::Application::shared().setCurrentEvent(moved);
        settle();
    }
    // A point of the tile at a height fraction from its bottom edge, half way across.
    Point at(double fromBottom) {
        const Rect f = frameOf("tile");
        return {f.midX(), f.maxY() - f.height() * fromBottom};
    }
    Pixel fillPixel() {
        return picture().pixel(static_cast<int>(at(0.05).x), static_cast<int>(at(0.05).y));
    }
    // Just outside the tile's laid-out frame: covered only while the tile is grown.
    Pixel besideTile() {
        const Rect f = frameOf("tile");
        return picture().pixel(static_cast<int>(f.maxX() + 1), static_cast<int>(f.midY()));
    }
    static platform::appkit::Event wheel(double dy, double dx = 0, bool inverted = false) {
        platform::appkit::Event e = preciseScroll(dy, EventPhase::none, inverted);
        e.deltaX = dx;
        e.scrollingDeltaX = dx;
        return e;
    }
    void enterTile() {
        moveTo(at(0.5));
        moveTo(at(0.52));
    }
};

bool isWhite(Pixel p) {
    return p.red > 240 && p.green > 240 && p.blue > 240;
}
bool isRed(Pixel p) {
    return p.red > 200 && p.green < 40 && p.blue < 40;
}

TEST_F(TileTest, DragsSetTheValueFromTheBottomEdgeAndClamp) {
    showTile();
    const Rect f = frameOf("tile");
    // Once the drag starts the tile is grown by 5 % about its centre: its drawn edges lie
    // 84 points above and below the middle, and those are where the value is 0 and 1.
    struct Case {
        double y; // from the tile's middle, host coordinates
        float expected;
    };
    press(at(0.5));
    EXPECT_NEAR(model->a.get(), 0.5f, 1e-6);
    for (const Case c : {Case{84, 0.f}, Case{-84, 1.f}, Case{-42, 0.75f}, Case{42, 0.25f},
                         Case{-110, 1.f}, Case{110, 0.f}}) {
        dragTo({f.midX(), f.midY() + c.y});
        EXPECT_NEAR(model->a.get(), c.expected, 1e-4) << c.y;
    }
    dragTo({f.midX(), f.midY() + 21});
    release();
    EXPECT_NEAR(model->a.get(), 0.375f, 1e-4) << "the end sets the value too";
}

TEST_F(TileTest, ADragShowsTheActiveLookUntilItEnds) {
    showTile();
    model->a = 0.5f;
    settle();
    EXPECT_TRUE(isWhite(fillPixel())) << "normal look: the fill unchanged";
    EXPECT_FALSE(isWhite(besideTile()));
    press(at(0.5));
    EXPECT_TRUE(HomekitSlider::adjusting().load());
    EXPECT_TRUE(isRed(fillPixel())) << "tinted with the hover colour";
    EXPECT_TRUE(isRed(besideTile())) << "grown by 5 %";
    dragTo(at(0.6));
    EXPECT_TRUE(HomekitSlider::adjusting().load()) << "further changes keep the look";
    release();
    EXPECT_FALSE(HomekitSlider::adjusting().load());
    EXPECT_TRUE(isWhite(fillPixel()));
    EXPECT_FALSE(isWhite(besideTile()) || isRed(besideTile()));
}

TEST_F(TileTest, WithoutColoursFillAndTintAreTheAccent) {
    const AccentScope mint(palette::mint());
    showTile({});
    model->a = 1.f;
    settle();
    const Pixel normal = fillPixel();
    EXPECT_NEAR(normal.red, 106, 3);
    EXPECT_NEAR(normal.green, 212, 3);
    EXPECT_NEAR(normal.blue, 143, 3);
    press(at(0.99));
    const Pixel active = fillPixel();
    // mint multiplied by mint
    EXPECT_NEAR(active.red, 106 * 106 / 255, 4);
    EXPECT_NEAR(active.green, 212 * 212 / 255, 4);
    EXPECT_NEAR(active.blue, 143 * 143 / 255, 4);
    release();
}

TEST(HomekitSlider, TheSymbolSitsInTheMiddleInWhiteExcludedFromWhatIsBelow) {
    // The middle of the sun's disc: white at 0.4 in exclusion (a + b − 2ab) over the tile, on
    // white. The empty tile is black at 0.1 over that white.
    struct Case {
        float value;
        Color fill;
        int red, green, blue;
    };
    const Case cases[] = {
        {1, Color::white(), 153, 153, 153},      // 0.6 × 1 + 0.4 × 0
        {1, Color::rgb(0, 0, 1), 102, 102, 153}, // 0.4 × 1 for red and green, 0.6 × 1 for blue
        {0, Color::rgb(0, 0, 1), 148, 148, 148}, // 0.6 × 0.9 + 0.4 × (1 + 0.9 − 1.8)
    };
    for (const Case& c : cases) {
        Host host(View(HomekitSlider(Binding<float>::constant(c.value),
                                     {.image = "sun.max.fill", .color = c.fill}))
                      .id("tile")
                      .background(Color::white()),
                  {120, 200});
        const Pixel p = host.pixelAt(host.centre("tile"));
        EXPECT_NEAR(p.red, c.red, 2) << c.value;
        EXPECT_NEAR(p.green, c.green, 2) << c.value;
        EXPECT_NEAR(p.blue, c.blue, 2) << c.value;
    }
}

TEST_F(TileTest, TheScrollWheelMovesTheValueWhileThePointerRestsOnTheTile) {
    showTile();
    model->a = 0.5f;
    enterTile();
    struct Case {
        platform::appkit::Event event;
        float expected;
        bool active;
    };
    const Case cases[] = {
        {wheel(-5), 0.45f, true},
        {wheel(-5, 0, true), 0.5f, true}, // inverted: the same delta raises it
        {wheel(80), 1.f, true},           // capped at 1
        {wheel(-250), 0.f, true},         // and at 0
        {wheel(30, 2), 0.f, false},       // a horizontal part: only the look changes
        {wheel(0), 0.f, false},
        {wheel(12), 0.12f, true},
    };
    for (const Case& c : cases) {
        advance(20ms);
        scroll(c.event);
        EXPECT_FLOAT_EQ(model->a.get(), c.expected) << c.event.scrollingDeltaY;
        EXPECT_EQ(HomekitSlider::adjusting().load(), c.active) << c.event.scrollingDeltaY;
    }
    moveTo({1, 1});
    EXPECT_FALSE(HomekitSlider::adjusting().load()) << "leaving returns to the normal look";
    advance(20ms);
    scroll(wheel(-5));
    EXPECT_FLOAT_EQ(model->a.get(), 0.12f) << "leaving ends the subscriptions";
}

TEST_F(TileTest, AScrollBesideTheTileIsNotReplayedWhenThePointerEntersIt) {
    showTile();
    model->a = 0.5f;
    moveTo({5, 5}); // on the panel, beside the tile
    scroll(wheel(-30));
    enterTile();
    advance(20ms);
    EXPECT_FLOAT_EQ(model->a.get(), 0.5f) << "the pointer's moves are the current event by then";
    scroll(wheel(-5));
    EXPECT_FLOAT_EQ(model->a.get(), 0.45f) << "a scroll on the tile still moves it";
}

TEST_F(TileTest, AnOverflowingValueIsWrittenBackClampedWhenThePointerLeaves) {
    showTile();
    model->a = 1.4f;
    settle();
    EXPECT_TRUE(isWhite(
        picture().pixel(static_cast<int>(at(0.5).x), static_cast<int>(frameOf("tile").minY() + 2))))
        << "the fill reaches the top, clipped";
    enterTile();
    EXPECT_FLOAT_EQ(model->a.get(), 1.4f);
    moveTo({1, 1});
    EXPECT_FLOAT_EQ(model->a.get(), 1.f);
}

TEST_F(TileTest, UnsoundValuesDrawNoFillAndLeavingWritesZero) {
    for (const float v : {-0.5f, std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::infinity()}) {
        showTile();
        model->a = v;
        settle();
        EXPECT_FALSE(isWhite(fillPixel())) << v;
        enterTile();
        moveTo({1, 1});
        EXPECT_EQ(model->a.get(), 0.f) << v;
        panel->forceClose();
        panel.reset();
    }
}

} // namespace
} // namespace kelvara::testing
