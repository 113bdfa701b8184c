/*
 * Tests bridging a window-system view into the view tree through Representable: a HostingView
 * builds the tree, and the bridge's makeView and updateView create and refresh the native view.
 * The fixture holds the move log and update counter that the bridge writes through pointers, plus
 * two windows to move the hosting view between. The tests check that the native view is told each
 * window it enters or leaves, is made once and updated with each new root, and is replaced when it
 * leaves the tree and returns. They also check that it sits and draws at its node's frame and, as
 * with a draw-only PlatformView, keeps its intrinsic size in each dimension that has one.
 */
#include "platform/appkit/Window.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/PlatformView.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

// A window-system view that fills itself red and writes down each window it moves to.
class Swatch : public appkit::View {
public:
    explicit Swatch(std::vector<int>& moves) : moves_(moves) {}
    void viewDidMoveToWindow() override {
        auto w = window();
        // Records 0 when the view leaves a window, so the log shows removals as well as arrivals.
        moves_.push_back(w ? w->windowNumber() : 0);
    }
    void draw(render::Canvas& canvas, const render::Image*, Point) override {
        graphics::Path area;
        area.addRect(bounds());
        // Opaque red over the whole bounds, which the pixel checks look for.
        canvas.fill(area, {1, 0, 0, 1});
    }

private:
    std::vector<int>& moves_;
};

struct SwatchBridge {
    struct Coordinator {
        // Weak, so the coordinator does not keep a removed view alive and lock() gives null once
        // it is gone.
        std::weak_ptr<Swatch> made;
    };
    std::vector<int>* moves;
    int* updates;

    std::shared_ptr<Coordinator> makeCoordinator() const { return std::make_shared<Coordinator>(); }
    // Hands the view to the coordinator before returning it; that is the test's only way back to
    // the view the host made.
    std::shared_ptr<Swatch> makeView(Coordinator& coordinator) const {
        auto view = std::make_shared<Swatch>(*moves);
        coordinator.made = view;
        return view;
    }
    // Counts every call, so a test can tell the tree was refreshed.
    void updateView(Swatch&, Coordinator&) const { ++*updates; }
};

using Bridge = RepresentableImpl<SwatchBridge>;

struct NativeView : ::testing::Test {
    // A 100 by 60 tree with the swatch (20 by 10, at 30,40) in it or not.
    View tree(bool withSwatch) {
        // Conditional gives an empty View when withSwatch is false, taking the swatch node and its
        // native view out of the tree. The top-leading outer frame pins the swatch to the corner
        // of the 100 by 60 area.
        return ZStack(
            {View(Color::white()).frame(100, 60),
             Conditional(withSwatch,
                         Representable(SwatchBridge{&moves, &updates}).frame(20, 10).id("swatch"),
                         View())
                 .frame(100, 60, Alignment::topLeading())});
    }
    std::shared_ptr<Swatch> swatch() {
        Node* node = hosting->host().find("swatch");
        // id() may wrap the bridged node, so the search walks down first children until one has a
        // Bridge coordinator or the chain ends.
        while (node && !Bridge::coordinatorOf(*node) && node->childCount() > 0) {
            node = &node->child(0);
        }
        auto coordinator = node ? Bridge::coordinatorOf(*node) : nullptr;
        return coordinator ? coordinator->made.lock() : nullptr;
    }
    void settle() { runtime::ExecutorDriver::shared().runUntilIdle(); }

    std::vector<int> moves;
    int updates = 0;
    // Built with the swatch present, so the native view exists before the hosting view is in any
    // window.
    std::shared_ptr<HostingView> hosting = std::make_shared<HostingView>(tree(true));
    appkit::WindowPtr first = std::make_shared<appkit::Window>();
    appkit::WindowPtr second = std::make_shared<appkit::Window>();
};

TEST_F(NativeView, IsToldItsWindowWhenTheHostingViewGoesIntoOne) {
    auto made = swatch();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(moves.empty()) << "no window yet";
    first->setContentView(hosting);
    // Putting the hosting view in a window makes the swatch its subview and reports that window.
    EXPECT_EQ(made->superview(), hosting);
    EXPECT_EQ(moves, (std::vector<int>{first->windowNumber()}));

    // Moving the hosting view to another window reports the second window too.
    second->setContentView(hosting);
    EXPECT_EQ(moves, (std::vector<int>{first->windowNumber(), second->windowNumber()}));
}

TEST_F(NativeView, IsToldItsWindowWhenItAppearsInAHostingViewAlreadyInOne) {
    // The swatch is absent while the hosting view enters the window, and must still learn its
    // window when it appears later.
    hosting->setRootView(tree(false));
    first->setContentView(hosting);
    EXPECT_EQ(swatch(), nullptr);
    hosting->setRootView(tree(true));
    auto made = swatch();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->window(), first);
    EXPECT_EQ(moves, (std::vector<int>{first->windowNumber()}));
}

TEST_F(NativeView, LeavingTheTreeTakesItOutOfTheWindow) {
    first->setContentView(hosting);
    auto made = swatch();
    ASSERT_NE(made, nullptr);
    // Removing it from the tree takes it out of the hosting view and logs 0.
    hosting->setRootView(tree(false));
    EXPECT_EQ(made->superview(), nullptr);
    EXPECT_TRUE(hosting->subviews().empty());
    EXPECT_EQ(moves, (std::vector<int>{first->windowNumber(), 0}));

    hosting->setRootView(tree(true));
    EXPECT_NE(swatch(), made) << "coming back makes a new view";
    EXPECT_EQ(moves, (std::vector<int>{first->windowNumber(), 0, first->windowNumber()}));
}

TEST_F(NativeView, IsMadeOnceAndUpdatedWithTheTree) {
    auto made = swatch();
    const int before = updates;
    // An equivalent tree keeps the same native view, and updateView runs again.
    hosting->setRootView(tree(true));
    EXPECT_EQ(swatch(), made);
    EXPECT_GT(updates, before);
}

TEST_F(NativeView, SitsAndDrawsAtItsNodesPlace) {
    auto made = swatch();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->frame(), Rect::make(0, 0, 20, 10));
    // Render at scale 1 and sample inside the 20 by 10 swatch and beside it over the white
    // background.
    const auto picture = hosting->renderImage(1);
    const auto inside = picture.pixel(10, 5);
    const auto outside = picture.pixel(30, 5);
    EXPECT_GT(inside.red, 200);
    EXPECT_LT(inside.green, 50);
    EXPECT_GT(outside.green, 200) << "white beside the swatch";
}

// A draw-only view and a window-system view, each with a given size of its own.
class SizedDrawing final : public PlatformView {
public:
    explicit SizedDrawing(Size intrinsic) : intrinsic_(intrinsic) {}
    Size intrinsicContentSize() const override { return intrinsic_; }
    void draw(DrawContext&, const Rect&, const EnvironmentValues&) const override {}

private:
    Size intrinsic_;
};

class SizedWindowView final : public appkit::View {
public:
    explicit SizedWindowView(Size intrinsic) : intrinsic_(intrinsic) {}
    Size intrinsicContentSize() const override { return intrinsic_; }

private:
    Size intrinsic_;
};

template <class V>
struct SizedBridge {
    struct Coordinator {};
    Size intrinsic;

    std::shared_ptr<Coordinator> makeCoordinator() const { return std::make_shared<Coordinator>(); }
    std::shared_ptr<V> makeView(Coordinator&) const { return std::make_shared<V>(intrinsic); }
    void updateView(V&, Coordinator&) const {}
};

TEST(BridgedViewSize, KeepsItsOwnSizeWhereItHasOneAndTakesTheOfferElsewhere) {
    // A dimension with no intrinsic metric takes the offered 400 by 300 and falls back to 10 when
    // nothing is offered; a real metric, even 0, is kept in both cases.
    constexpr double none = appkit::kNoIntrinsicMetric;
    struct Case {
        Size intrinsic;
        Size in400x300; // offered the host's 400 x 300
        Size ideal;     // offered nothing
    };
    const Case cases[] = {
        {{120, 30}, {120, 30}, {120, 30}},
        {{none, 30}, {400, 30}, {10, 30}},
        {{120, none}, {120, 300}, {120, 10}},
        {{none, none}, {400, 300}, {10, 10}},
        {{0, 0}, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        // Each size is tried on both a draw-only PlatformView and a window-system view, which must
        // give the same results.
        const View kinds[] = {Representable(SizedBridge<SizedDrawing>{c.intrinsic}),
                              Representable(SizedBridge<SizedWindowView>{c.intrinsic})};
        for (const auto& view : kinds) {
            SCOPED_TRACE(::testing::PrintToString(c.intrinsic));
            ViewHost offered(view.id("bridged"), Size{400, 300});
            EXPECT_EQ(offered.frameOf("bridged").value_or(Rect{}).size, c.in400x300);
            ViewHost ideal(view);
            EXPECT_EQ(ideal.fittingSize(), c.ideal);
        }
    }
}

} // namespace
} // namespace platform::ui
