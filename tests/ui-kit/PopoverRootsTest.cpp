/*
 * Tests the popover root views: the shared panel state each root provides, a popover that opens at
 * once and closes two seconds after being hidden, the size reader and its preference key, and the
 * padded popover's background. `Panel` drives visibility through a binding on its own field. Its
 * `setVisible` replaces the root and settles the executor, so hide tasks scheduled on the executor
 * run under test control. `Probe` records the shared state each row receives, which shows both
 * whether the content was evaluated and that every descendant got the same object.
 */
#include "ui-kit/PopoverRoots.hpp"

#include "platform/render/Image.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"
#include "ui-kit/SizeReader.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using namespace std::chrono_literals;
using platform::runtime::ExecutorDriver;
using platform::runtime::MainExecutor;
using platform::ui::Context;
using platform::ui::Rectangle;
using platform::ui::ViewHost;

// Moves the shared executor's clock forward, so delayed work due by then can run; callers settle
// afterwards to apply it to the views.
void advance(std::chrono::milliseconds ms) {
    ExecutorDriver::shared().advance(ms);
}

// What the panel's views see: the EnvState they were handed, and how many rows are shown.
struct Probe {
    // One entry per row evaluation; empty means the content was never built.
    std::vector<std::shared_ptr<EnvState>> seen;
    // Read by `Rows` on every evaluation, so changing it takes effect at the next update.
    int rows = 2;
};

// A column of rows 100 x 20, each reading the shared EnvState; the rows have ids.
struct Rows {
    Probe* probe;
    // Rows get the ids row0, row1 and so on; with no spacing, n rows make a column 100 wide and 20
    // n tall.
    View body(Context&) const {
        std::vector<View> rows;
        for (int i = 0; i < probe->rows; ++i) {
            rows.push_back(View(Row{probe}).id("row" + std::to_string(i)));
        }
        return platform::ui::VStack({.spacing = 0}, rows);
    }
    struct Row {
        Probe* probe;
        View body(Context& context) const {
            // Records which shared state this evaluation received; tests compare entries by
            // pointer.
            probe->seen.push_back(context.environmentObject<EnvState>());
            return Rectangle().fill(Color::black()).frame(100, 20);
        }
    };
};

// The popover of the panel: under a KelvaraView, visible while the binding says so.
struct Panel {
    Probe probe;
    bool visible = true;
    ViewHost host;

    // The bindings capture `this`, so a Panel must stay where it was built; the second update
    // applies work the first pass queued on the executor.
    explicit Panel(bool startVisible = true)
        : visible(startVisible),
          host(KelvaraView(palette::peach(),
                           PopoverView("Menu",
                                       Binding<bool>([this] { return visible; },
                                                     [this](const bool& v) { visible = v; }),
                                       [this] { return View(Rows{&probe}); }))) {
        host.update();
        ExecutorDriver::shared().runUntilIdle();
        host.update();
    }
    // The parent re-evaluates with the binding's new value.
    void setVisible(bool v) {
        // The field is changed before the root is rebuilt, so the new binding reads the new value
        // on evaluation.
        visible = v;
        host.setRootView(
            KelvaraView(palette::peach(),
                        PopoverView("Menu",
                                    Binding<bool>([this] { return visible; },
                                                  [this](const bool& value) { visible = value; }),
                                    [this] { return View(Rows{&probe}); })));
        settle();
    }
    void settle() {
        ExecutorDriver::shared().runUntilIdle();
        host.update();
    }
    // The content counts as shown when its first row is in the tree.
    bool shown() { return host.find("row0") != nullptr; }
};

// Two rows of 20 give 100 x 40; after the close, a placeholder of the last measured size stays and
// draws nothing.
TEST(PopoverView, OpensAtOnceWhenVisibleAndClosesTwoSecondsAfterItIsHidden) {
    Panel panel;
    ASSERT_TRUE(panel.shown());
    EXPECT_EQ(panel.host.fittingSize(), (Size{100, 40}));
    panel.setVisible(false);
    advance(1999ms);
    panel.settle();
    EXPECT_TRUE(panel.shown()) << "still open until 2000 ms have passed";
    advance(1ms);
    panel.settle();
    EXPECT_FALSE(panel.shown());
    EXPECT_EQ(panel.host.fittingSize(), (Size{100, 40})) << "the placeholder keeps the size";
    EXPECT_EQ(panel.host.renderImage().pixelAt({50, 10}).alpha, 0) << "and draws nothing";
    panel.setVisible(true);
    EXPECT_TRUE(panel.shown());
}

// Hiding stores a pending close task in the shared state; showing again within the delay cancels
// it and clears the slot, so nothing closes later.
TEST(PopoverView, ShowingAgainWithinTheDelayCancelsTheClose) {
    Panel panel;
    panel.setVisible(false);
    advance(1000ms);
    const auto pending = panel.probe.seen.back()->menuHideTask();
    ASSERT_NE(pending, nullptr);
    panel.setVisible(true);
    EXPECT_TRUE(pending->isCancelled());
    EXPECT_EQ(panel.probe.seen.back()->menuHideTask(), nullptr);
    advance(5000ms);
    panel.settle();
    EXPECT_TRUE(panel.shown());
    EXPECT_FALSE(panel.probe.seen.back()->closed.get());
}

// A popover that starts hidden never evaluates its content, and its placeholder is 0 x 0 because
// nothing was ever measured.
TEST(PopoverView, AppearingHiddenNeverShowsTheContentAndStartsWithAZeroPlaceholder) {
    Panel panel(false);
    EXPECT_FALSE(panel.shown());
    EXPECT_EQ(panel.host.fittingSize(), (Size{0, 0}));
    advance(3000ms);
    panel.settle();
    EXPECT_FALSE(panel.shown());
    EXPECT_TRUE(panel.probe.seen.empty());
}

// Three rows give 100 x 60, and the placeholder after the close keeps that newer size.
TEST(PopoverView, MeasuresTheContentAsItChanges) {
    Panel panel;
    panel.probe.rows = 3;
    panel.setVisible(true);
    EXPECT_EQ(panel.host.fittingSize(), (Size{100, 60}));
    panel.setVisible(false);
    advance(2000ms);
    panel.settle();
    EXPECT_FALSE(panel.shown());
    EXPECT_EQ(panel.host.fittingSize(), (Size{100, 60}));
}

// Storing a hide task cancels whichever task was stored before, even when it is the same one
// stored again.
TEST(EnvState, EveryStoreIntoTheHideTaskCancelsTheOneBefore) {
    EnvState env;
    EXPECT_FALSE(env.recording.get());
    EXPECT_TRUE(env.closed.get());
    EXPECT_FALSE(env.hoveringSlider.get());
    EXPECT_FALSE(env.draggingSlider.get());
    auto first = platform::runtime::WorkItem::make([] {});
    auto second = platform::runtime::WorkItem::make([] {});
    env.setMenuHideTask(first);
    env.setMenuHideTask(second);
    EXPECT_TRUE(first->isCancelled());
    EXPECT_FALSE(second->isCancelled());
    env.setMenuHideTask(second); // the same item again is cancelled as well
    EXPECT_TRUE(second->isCancelled());
    EXPECT_EQ(env.menuHideTask(), second);
    int announced = 0;
    auto token = env.objectWillChange().sink([&](auto) { ++announced; });
    // Both assignments announce a change, though hoveringSlider already held false, so an
    // unchanged value is still announced.
    env.draggingSlider = true;
    env.hoveringSlider = false;
    EXPECT_EQ(announced, 2);
}

// All rows get one shared state; after a scheme change the rows are evaluated again with the same
// object and the value set on it survives.
TEST(KelvaraView, EveryDescendantSharesOneEnvStateThatSurvivesAnAppearanceChange) {
    Panel panel;
    ASSERT_GE(panel.probe.seen.size(), 2u);
    const auto env = panel.probe.seen.front();
    for (const auto& seen : panel.probe.seen) {
        EXPECT_EQ(seen, env);
    }
    env->hoveringSlider = true;
    panel.probe.seen.clear();
    panel.host.setColorScheme(platform::ui::ColorScheme::dark);
    panel.settle();
    ASSERT_FALSE(panel.probe.seen.empty()) << "the rows were evaluated in the new appearance";
    EXPECT_TRUE(panel.shown()) << "the open panel stays open";
    EXPECT_EQ(panel.probe.seen.back(), env);
    EXPECT_TRUE(env->hoveringSlider.get());
}

TEST(KelvaraView, EachRootHasItsOwnEnvState) {
    Panel a, b;
    EXPECT_NE(a.probe.seen.back(), b.probe.seen.back());
}

// The measured size is written only during layout, and the child keeps its own size: 30 wide, and
// 12 + 8 + 10 = 30 tall with the stack's spacing.
TEST(SizeReader, ReportsTheChildsSizeAndLeavesTheChildAlone) {
    Size measured{-1, -1};
    double width = 30;
    auto make = [&] {
        return platform::ui::VStack(
            {sizeReader(
                 Rectangle().fill(Color::black()).frame(width, 12),
                 Binding<Size>([&] { return measured; }, [&](const Size& s) { measured = s; })),
             Rectangle().fill(Color::white()).frame(10, 10)});
    };
    ViewHost host(make());
    EXPECT_EQ(measured, (Size{-1, -1})) << "nothing is written before the first layout";
    host.update();
    EXPECT_EQ(measured, (Size{30, 12}));
    EXPECT_EQ(host.fittingSize(), (Size{30, 30}));
    width = 70;
    host.setRootView(make());
    host.update();
    EXPECT_EQ(measured, (Size{70, 12}));
}

// Reduce keeps the value already gathered and still asks for the next value exactly once.
TEST(SizeReader, CombiningKeepsTheFirstValue) {
    for (const Size next : {Size{5, 5}, Size{0, 0}, Size{1000, 1}}) {
        Size gathered{3, 4};
        int asked = 0;
        SizePreferenceKey::reduce(gathered, [&] {
            ++asked;
            return next;
        });
        EXPECT_EQ(gathered, (Size{3, 4}));
        EXPECT_EQ(asked, 1);
    }
    EXPECT_EQ(SizePreferenceKey::defaultValue(), (Size{0, 0}));
}

// The popover is 200 x 100 at (100, 100); the background reaches a quarter further on each side, x
// from 50 to 350 and from y 75, and the content starts 16 points in, at (116, 116).
TEST(PaddedPopoverView, BackgroundReachesAQuarterBeyondEachEdgeAndContentSitsTopLeading) {
    ViewHost host(View(PaddedPopoverView(Rectangle().fill(Color::rgb(1, 0, 0)),
                                         Rectangle().fill(Color::rgb(0, 0, 1)).frame(20, 10)))
                      .frame(200, 100)
                      .padding(100));
    const auto image = host.renderImage();
    const auto red = platform::render::Pixel{255, 0, 0, 255};
    EXPECT_EQ(image.pixelAt({52, 150}), red) << "a quarter of the width left of the popover";
    EXPECT_EQ(image.pixelAt({348, 150}), red) << "a quarter of the width right of it";
    EXPECT_EQ(image.pixelAt({200, 77}), red) << "a quarter of the height above it";
    EXPECT_EQ(image.pixelAt({47, 150}).alpha, 0);
    EXPECT_EQ(image.pixelAt({200, 73}).alpha, 0);
    // The content sits the default padding in from the top-leading corner.
    EXPECT_EQ(image.pixelAt({100 + 16 + 2, 100 + 16 + 2}),
              (platform::render::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(image.pixelAt({100 + 14, 100 + 18}), red);
}

// A new background passed on a later update is ignored; the one from first appearance is drawn.
TEST(PaddedPopoverView, KeepsTheBackgroundItFirstAppearedWith) {
    const auto make = [](const Color& background) {
        return View(PaddedPopoverView(Rectangle().fill(background),
                                      Rectangle().fill(Color::rgb(0, 0, 1)).frame(10, 10)))
            .frame(100, 100);
    };
    ViewHost host(make(Color::rgb(1, 0, 0)));
    host.update();
    host.setRootView(make(Color::rgb(0, 1, 0)));
    EXPECT_EQ(host.renderImage().pixelAt({90, 90}), (platform::render::Pixel{255, 0, 0, 255}));
}

// The host asks for dark, yet the background draws white and the content black, because the
// popover draws in the light scheme.
TEST(PaddedPopoverView, AlwaysDrawsInTheLightScheme) {
    ViewHost host(View(PaddedPopoverView(Rectangle().fill(palette::whiteBlack()),
                                         Rectangle().fill(palette::blackWhite()).frame(10, 10)))
                      .frame(100, 100));
    host.setColorScheme(platform::ui::ColorScheme::dark);
    const auto image = host.renderImage();
    EXPECT_EQ(image.pixelAt({90, 90}), (platform::render::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(image.pixelAt({20, 20}), (platform::render::Pixel{0, 0, 0, 255}));
}

} // namespace
} // namespace kelvara
