/*
 * Drives an on-screen display window on a simulated 1440×900 desktop whose clock moves only when a
 * test advances the executor driver. A show places the window above the bottom of the screen's
 * visible frame and schedules a fade and a close, which a later show, hide or orderOut replaces or
 * cancels. position places the window by divisor, offset, centring or corner. A change in the
 * content's size places it again as the last show asked. Each timing test counts milliseconds from
 * a start it takes just before its first show.
 */
#include "foundation/OSDWindow.hpp"

#include "platform/appkit/Screen.hpp"
#include "platform/displays/DisplayTypes.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/ui/UI.hpp"
#include "tests/support/DesktopScope.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace kelvara {
namespace {

using namespace std::chrono_literals;
using platform::Point;
using platform::Rect;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using platform::sim::DisplaySetup;
using platform::sim::SimulatedDesktop;
namespace ui = platform::ui;

// A screen whose visible frame is (0, 25, 1440, 875) and an OSD 200 points wide.
class OSDWindowTest : public ::testing::Test {
protected:
    const testsupport::DesktopScope scope;

    // The driver runs its queued work before Screen::screens() is read; the first entry of that
    // list is the screen every test uses.
    void SetUp() override {
        DisplaySetup spec;
        spec.size = {1440, 900};
        spec.menuBarHeight = 0;
        spec.dockHeight = 25;
        SimulatedDesktop::shared().plugDisplay(spec);
        ExecutorDriver::shared().runUntilIdle();
        screen = platform::appkit::Screen::screens().at(0);
        window = OSDWindow::create(ui::Rectangle().fill(ui::Color::white()).frame(200, 200),
                                   {.releasedWhenClosed = false,
                                    .level = platform::displays::kShieldingWindowLevel,
                                    .screen = screen});
    }
    void TearDown() override {
        window->forceClose();
        // The cancelled fade and close keep their timers to their deadlines, as dispatched
        // work does: they pass with the test.
        ExecutorDriver::shared().advance(std::chrono::seconds(10));
    }

    // The engine's show.
    void showAsTheEngineDoes() {
        // The fade starts 2000 ms after the show and lasts 1 s, and the close comes 3050 ms after
        // the fade starts. The test below sees the window close between 5040 and 5060 ms, about
        // 2000 + 3050 = 5050.
        window->show({.closeAfter = 3050,
                      .fadeAfter = 2000,
                      .bottomOffset = 140.0,
                      .screen = screen,
                      .fadeDuration = 1.0});
    }
    // The argument is an offset from start, not a step. The method advances by the target minus
    // the executor's current time, so calls with 1990 and then 2500 move the clock 510 ms.
    void advanceTo(int64_t ms) {
        const auto target = start + std::chrono::milliseconds(ms);
        const auto now = std::chrono::nanoseconds(MainExecutor::shared().now());
        ExecutorDriver::shared().advance(target - now);
    }

    std::shared_ptr<platform::appkit::Screen> screen;
    std::shared_ptr<OSDWindow> window;
    // Set when the fixture is built, before SetUp runs its work; the timing tests take it again
    // just before their first show.
    std::chrono::nanoseconds start{MainExecutor::shared().now()};
};

TEST_F(OSDWindowTest, IsBuiltAsAClickThroughDisplayOfItsViewsSize) {
    EXPECT_EQ(window->frame().size, (platform::Size{200, 200}));
    EXPECT_EQ(window->level(), platform::displays::kShieldingWindowLevel);
    EXPECT_EQ(window->collectionBehavior(), 4177u);
    EXPECT_EQ(window->styleMask(), 32912u);
    EXPECT_TRUE(window->ignoresMouseEvents());
    EXPECT_FALSE(window->isOpaque());
    EXPECT_FALSE(window->hasShadow());
    EXPECT_FALSE(window->isReleasedWhenClosed());
    EXPECT_EQ(window->delegate().get(), window.get());
    EXPECT_EQ(window->screenPlacement.get(), screen);
}

// With the show at 0, the origin is ((1440 − 200) / 2, 25 + 140) = (620, 165). Alpha falls from 1
// to 0.01 between 2000 and 3000 ms, so at 2500 it is 1 − 0.99 / 2 = 0.505. The close lands at
// 5050.
TEST_F(OSDWindowTest, StaysOpaqueForItsFadeDelayFadesOverItsDurationAndClosesAtItsCloseDelay) {
    start = std::chrono::nanoseconds(MainExecutor::shared().now());
    showAsTheEngineDoes();
    EXPECT_EQ(window->frame().origin, (Point{620, 165}));
    EXPECT_TRUE(window->isVisible());
    advanceTo(1990);
    EXPECT_EQ(window->alphaValue(), 1);
    advanceTo(2500);
    EXPECT_NEAR(window->alphaValue(), 0.505, 0.02);
    advanceTo(3010);
    EXPECT_DOUBLE_EQ(window->alphaValue(), 0.01);
    advanceTo(5040);
    EXPECT_TRUE(window->isVisible());
    advanceTo(5060);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->closed);
}

// The second show at 1500 moves the fade to 3500–4500 ms and the close to 1500 + 5050 = 6550.
TEST_F(OSDWindowTest, ASecondShowRestartsTheTiming) {
    start = std::chrono::nanoseconds(MainExecutor::shared().now());
    showAsTheEngineDoes();
    advanceTo(1500);
    showAsTheEngineDoes();
    advanceTo(3490);
    EXPECT_EQ(window->alphaValue(), 1) << "the first show's fade never runs";
    advanceTo(4000);
    EXPECT_NEAR(window->alphaValue(), 0.505, 0.02);
    advanceTo(6540);
    EXPECT_TRUE(window->isVisible());
    advanceTo(6560);
    EXPECT_FALSE(window->isVisible());
}

// A show while a fade is pending fades and closes as that show asks, not as the first did.
TEST_F(OSDWindowTest, ASecondShowWithAnotherFadeFadesAsItAsks) {
    start = std::chrono::nanoseconds(MainExecutor::shared().now());
    showAsTheEngineDoes();
    advanceTo(1500);
    window->show({.closeAfter = 5000,
                  .fadeAfter = 2000,
                  .bottomOffset = 140.0,
                  .screen = screen,
                  .fadeDuration = 2.0});
    advanceTo(3490);
    EXPECT_EQ(window->alphaValue(), 1);
    advanceTo(4500);
    EXPECT_NEAR(window->alphaValue(), 0.505, 0.02) << "halfway through two seconds";
    advanceTo(8490);
    EXPECT_TRUE(window->isVisible());
    advanceTo(8510);
    EXPECT_FALSE(window->isVisible());
}

// hide takes the frame view's alpha to 0, and the next show must bring both that alpha and the
// window's back to 1.
TEST_F(OSDWindowTest, ShowAfterHideIsVisibleAgain) {
    showAsTheEngineDoes();
    window->hide();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->frameView()->alphaValue(), 0);
    showAsTheEngineDoes();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->frameView()->alphaValue(), 1);
    EXPECT_EQ(window->alphaValue(), 1);
}

// hide drops the fader and the closer, so at 6000 ms, past both the fade and the close, alpha is
// still 1.
TEST_F(OSDWindowTest, HideStopsAPendingFade) {
    start = std::chrono::nanoseconds(MainExecutor::shared().now());
    showAsTheEngineDoes();
    window->hide();
    EXPECT_FALSE(window->fader);
    EXPECT_FALSE(window->closer);
    advanceTo(6000);
    EXPECT_EQ(window->alphaValue(), 1);
}

// The second show, with a closeAfter of 0, cancels the first show's fade and its close at 5050, so
// the window is still up and opaque at 20000 ms.
TEST_F(OSDWindowTest, ShowingWithoutACloseDelayKeepsTheWindowUpAndCancelsAnEarlierFade) {
    start = std::chrono::nanoseconds(MainExecutor::shared().now());
    showAsTheEngineDoes();
    advanceTo(1000);
    window->show({.closeAfter = 0, .fadeAfter = 2000, .bottomOffset = 140.0, .screen = screen});
    advanceTo(20000);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->alphaValue(), 1);
}

// The observer counts the window's move notifications, and showing it again at the same frame must
// post none.
TEST_F(OSDWindowTest, ShowingAgainWhereItIsMovesNothing) {
    showAsTheEngineDoes();
    const auto placed = window->frame();
    int moves = 0;
    auto observer = platform::notify::NotificationCenter::defaultCenter().addObserver(
        platform::appkit::Window::didMoveNotification, window.get(),
        [&moves](const auto&) { ++moves; });
    showAsTheEngineDoes();
    EXPECT_EQ(window->frame(), placed);
    EXPECT_EQ(moves, 0);
}

TEST_F(OSDWindowTest, AWindowOrderedOutBeforeTheFadeIsNotFadedOrClosed) {
    start = std::chrono::nanoseconds(MainExecutor::shared().now());
    showAsTheEngineDoes();
    window->orderOut();
    advanceTo(6000);
    EXPECT_EQ(window->alphaValue(), 1);
    EXPECT_FALSE(window->closer);
}

// An offset of 140 gives y = 25 + 140. A divisor of zero puts the window at the bottom of the
// visible frame, or at centredY when it is centred (25 + 337.5 + 112.5 = 475). The default divisor
// takes 875 / 2.2, about 397.7, off that y. Centred windows take x = 620.
TEST_F(OSDWindowTest, ScreenRelativePlacements) {
    struct Case {
        const char* name;
        std::optional<double> heightDivisor;
        std::optional<double> bottomOffset;
        bool centered;
        Point origin;
    };
    // Centred by the platform's rule: (1440 - 200) / 2 across, and raised a sixth of the
    // free height above the middle: 25 + 675 / 2 + 675 / 6.
    const double centredY = 25 + 675.0 / 2 + 675.0 / 6;
    for (const Case& c :
         {Case{"bottom offset", std::nullopt, 140.0, false, {620, 165}},
          Case{"divisor zero", 0.0, std::nullopt, false, {0, 25}},
          Case{"default divisor", std::nullopt, std::nullopt, false, {0, 25 - 875 / 2.2}},
          Case{"centred, default divisor",
               std::nullopt,
               std::nullopt,
               true,
               {620, centredY - 875 / 2.2}},
          Case{"centred, divisor zero", 0.0, std::nullopt, true, {620, centredY}}}) {
        window->position({.heightDivisor = c.heightDivisor,
                          .bottomOffset = c.bottomOffset,
                          .centered = c.centered,
                          .screen = screen});
        EXPECT_NEAR(window->frame().minX(), c.origin.x, 1e-9) << c.name;
        EXPECT_NEAR(window->frame().minY(), c.origin.y, 1e-9) << c.name;
    }
    // The top-left corner with a margin of 10 gives x = 0 + 10 and y = 900 − 200 − 10 = 690, which
    // is the top of the visible frame less the window's height and the margin. Neither the point
    // nor the offset is used.
    window->position({.point = Point{5, 6},
                      .bottomOffset = 140.0,
                      .corner = ScreenCorner::topLeft,
                      .margin = 10.0,
                      .screen = screen});
    EXPECT_EQ(window->frame().origin, (Point{10, 690})) << "a corner wins over a point";
}

// Content 100 points high whose width a test changes.
struct Model : platform::reactive::ObservableObject {
    platform::reactive::Published<double> width{200, this};
};
struct Bound {
    std::shared_ptr<Model> model;
    // Observing the model through the context is what lets a later change of width reach the
    // window.
    ui::View body(ui::Context& cx) const {
        auto m = cx.observe(model);
        return ui::Rectangle().fill(ui::Color::white()).frame(m->width.get(), 100);
    }
};

// The 400-point width re-centres the window at (1440 − 400) / 2 = 520, while y keeps 25 + 140. The
// 20 ms advance lets the change propagate before the frame is read.
TEST_F(OSDWindowTest, AChangeOfTheContentsSizeRunsThePlacementAgain) {
    auto model = std::make_shared<Model>();
    auto grows = OSDWindow::create(Bound{model},
                                   {.releasedWhenClosed = false, .level = 0, .screen = screen});
    grows->show({.closeAfter = 0, .bottomOffset = 140.0, .screen = screen});
    EXPECT_EQ(grows->frame(), Rect::make(620, 165, 200, 100));
    model->width = 400;
    ExecutorDriver::shared().advance(20ms);
    EXPECT_EQ(grows->frame(), Rect::make(520, 165, 400, 100));
    grows->forceClose();
}

// Shown again, the window keeps to the placement of its last show when its content's size
// changes, whether that show asked for the same placement or another.
TEST_F(OSDWindowTest, AChangeOfTheContentsSizePlacesItAsTheLastShowAsked) {
    struct Case {
        const char* what;
        std::vector<double> bottomOffsets; // of the shows, in order
        double y;                          // of the window's origin after the change
    };
    const Case cases[] = {
        {"the same show twice", {140, 140}, 165},
        {"a higher placement after a lower", {140, 300}, 325},
        {"a lower placement after a higher", {300, 140}, 165},
        {"back to the first", {140, 300, 140}, 165},
    };
    // Each case makes a fresh window, so only its own shows count, and the expected y is always 25
    // plus the offset of the last show.
    for (const auto& c : cases) {
        auto model = std::make_shared<Model>();
        auto grows = OSDWindow::create(Bound{model},
                                       {.releasedWhenClosed = false, .level = 0, .screen = screen});
        for (const double offset : c.bottomOffsets) {
            grows->show({.closeAfter = 0, .bottomOffset = offset, .screen = screen});
        }
        model->width = 400;
        ExecutorDriver::shared().advance(20ms);
        EXPECT_EQ(grows->frame(), Rect::make(520, c.y, 400, 100)) << c.what;
        grows->forceClose();
    }
}

} // namespace
} // namespace kelvara
