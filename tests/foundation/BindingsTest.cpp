/*
 * Checks the binding adapters, text arithmetic, the view and layer helpers, and the visual effect
 * blur bridge, each from its own bindings, views or ViewHost. The shake check moves time only by
 * advancing the shared ExecutorDriver, so the animation steps run only when the driver is
 * advanced. The blur check walks the host's node tree down first children to the node that carries
 * the bridge's coordinator. It then renders again with setRootView followed by update, and
 * compares the per-property write stamps that the material view records.
 */
#include "foundation/Bindings.hpp"

#include "foundation/CollectionHelpers.hpp"
#include "foundation/ViewHelpers.hpp"
#include "foundation/VisualEffectBlur.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/UI.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace kelvara {
namespace {

namespace ui = platform::ui;
using namespace std::chrono_literals;

// A write to the constant true binding is dropped. Every call to trueBinding, including two racing
// calls from separate threads, hands out bindings that share one set of callbacks.
TEST(ConstantBindings, IgnoreWritesAndShareOneSetOfCallbacks) {
    auto yes = trueBinding();
    yes.set(false);
    EXPECT_TRUE(yes.get());
    EXPECT_FALSE(falseBinding().get());
    EXPECT_TRUE(trueBinding().sharesCallbacks(yes));
    // Each thread fills its own slot, and both joins come before the comparison, so both writes
    // are finished when it is read.
    Binding<bool> fromThreads[2];
    std::thread a([&] { fromThreads[0] = trueBinding(); });
    std::thread b([&] { fromThreads[1] = trueBinding(); });
    a.join();
    b.join();
    EXPECT_TRUE(fromThreads[0].sharesCallbacks(fromThreads[1]));
}

TEST(BindingAdapters, ReadOnlyOptionalAndFloat) {
    int source = 3;
    // readOnly wraps a getter only, so set(9) changes nothing and source stays 3.
    auto ro = readOnly<int>([&source] { return source; });
    ro.set(9);
    EXPECT_EQ(ro.get(), 3);
    int64_t stored = 7;
    Binding<int64_t> integer([&stored] { return stored; },
                             [&stored](const int64_t& v) { stored = v; });
    // optional and asFloat read through integer's getter at each get, which is why changing stored
    // after making them still shows.
    auto opt = optional(integer);
    stored = 11;
    EXPECT_EQ(opt.get(), std::optional<int64_t>(11)) << "read at each call";
    auto f = asFloat(integer);
    stored = 7;
    EXPECT_EQ(f.get(), 7.0f);
    // Float writes round half away from zero: 2.5 stores 3, -2.5 stores -3, 2.4 stores 2. The last
    // write leaves stored at 2, which the NaN check below relies on.
    for (auto [written, expected] : {std::pair{2.5f, int64_t{3}}, std::pair{-2.5f, int64_t{-3}},
                                     std::pair{2.4f, int64_t{2}}}) {
        f.set(written);
        EXPECT_EQ(stored, expected) << written;
    }
    f.set(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(stored, 2) << "not a number writes nothing";
    // 1e30 is beyond the int64_t range, so the write saturates to the largest int64_t.
    f.set(1e30f);
    EXPECT_EQ(stored, std::numeric_limits<int64_t>::max());
}

// A sum of no texts starts from the empty text, and minus on texts concatenates exactly as plus
// does, so "a" minus "b" gives "ab".
TEST(TextArithmetic, SumsConcatenateFromTheEmptyText) {
    EXPECT_EQ(sum(std::vector<ui::Text>{}).string(), "");
    EXPECT_EQ(sum(std::vector<ui::Text>{ui::Text("a"), ui::Text("b"), ui::Text("c")}).string(),
              "abc");
    ui::Text t("x");
    t -= ui::Text("y");
    EXPECT_EQ(t.string(), "xy");
    EXPECT_EQ((ui::Text("a") - ui::Text("b")).string(), (ui::Text("a") + ui::Text("b")).string());
    EXPECT_EQ(zeroText().string(), "");
    auto first = centeredParagraphStyle();
    EXPECT_EQ(first->alignment(), ui::ParagraphAlignment::center);
    // This compares the returned handles, so two calls must produce distinct style objects.
    EXPECT_NE(first, centeredParagraphStyle()) << "each call makes a new style";
}

TEST(ViewHelpers, NegatedBindingsAndMemberPredicates) {
    bool flag = false;
    Binding<bool> b([&flag] { return flag; }, [&flag](const bool& v) { flag = v; });
    // Negation works both ways: reading gives the inverse of flag, and writing true through the
    // inverse stores false.
    auto inverse = !b;
    EXPECT_TRUE(inverse.get());
    inverse.set(true);
    EXPECT_FALSE(flag);
    struct Item {
        bool dummy;
        std::optional<int> uuid;
        int id;
    };
    const Item item{true, std::nullopt, 4};
    // Each helper turns a member pointer into a predicate on Item: dummy is true so its negation
    // is false, uuid is empty, and id 4 equals 4 but differs from 5.
    EXPECT_FALSE(negated(&Item::dummy)(item));
    EXPECT_FALSE(isSome(&Item::uuid)(item));
    EXPECT_TRUE(keyPathEquals(&Item::id, 4)(item));
    EXPECT_TRUE(keyPathNotEquals(&Item::id, 5)(item));
}

TEST(ViewHelpers, LayerBackgroundRadiusAndCentring) {
    auto view = std::make_shared<platform::appkit::View>(platform::Rect::make(0, 0, 20, 10));
    // A new view has no background, and setting nullopt makes it read back as absent again.
    EXPECT_EQ(bg(*view), std::nullopt);
    setBg(view, platform::appkit::Color::black());
    EXPECT_EQ(bg(*view), platform::appkit::Color::black());
    setBg(view, std::nullopt);
    EXPECT_EQ(bg(*view), std::nullopt);
    // A nullopt radius reads back as 0, and even then the layer is given continuous corners.
    setRadius(*view, std::nullopt);
    EXPECT_EQ(radius(*view), 0.0f);
    EXPECT_TRUE(view->layer()->continuousCorners);
    // With both flags false the origin stays at (0, 0). With both true, the 20 by 10 view inside
    // 100 by 50 moves to ((100-20)/2, (50-10)/2), which is (40, 20).
    centerWithin(*view, platform::Rect::make(0, 0, 100, 50), false, false);
    EXPECT_EQ(view->frame().origin, (platform::Point{0, 0}));
    centerWithin(*view, platform::Rect::make(0, 0, 100, 50), true, true);
    EXPECT_EQ(view->frame().origin, (platform::Point{40, 20}));
    EXPECT_TRUE(isDark(platform::appkit::Appearance{platform::appkit::Appearance::darkAqua}));
    EXPECT_FALSE(isDark(platform::appkit::Appearance{platform::appkit::Appearance::aqua}));
}

// The window moves only as the shared driver advances. After 100 ms its x is off the starting 100,
// and 500 ms in, it is back at (100, 100).
TEST(ViewHelpers, ShakeEndsWhereItStarted) {
    auto window =
        std::make_shared<platform::appkit::Window>(platform::Rect::make(100, 100, 200, 100));
    shake(window, 0.05, 0.4);
    platform::runtime::ExecutorDriver::shared().advance(100ms);
    EXPECT_NE(window->frame().minX(), 100);
    platform::runtime::ExecutorDriver::shared().advance(400ms);
    EXPECT_EQ(window->frame().origin, (platform::Point{100, 100}));
}

// A stale 5 by 5 area is added first, and two refreshes in a row still leave a single area. That
// area covers the bounds (0, 0, 200, 100) rather than the frame at (30, 40), has options 0x41, and
// has the view as its owner.
TEST(ViewHelpers, RefreshingTrackingAreasLeavesExactlyOneOverTheBounds) {
    using platform::appkit::TrackingArea;
    auto view = std::make_shared<platform::appkit::View>(platform::Rect::make(30, 40, 200, 100));
    view->addTrackingArea(
        std::make_shared<const TrackingArea>(platform::Rect::make(0, 0, 5, 5), 0x80, view));
    refreshTrackingAreas(view);
    refreshTrackingAreas(view);
    ASSERT_EQ(view->trackingAreas().size(), 1u);
    const auto& area = *view->trackingAreas().front();
    EXPECT_EQ(area.rect(), platform::Rect::make(0, 0, 200, 100)); // bounds, not the frame
    EXPECT_EQ(area.options(), 0x41u);
    EXPECT_EQ(area.owner().get(), view.get());
}

// With an explicit rect, a separate owner and the last flag true, the options read 0x45 instead of
// the 0x41 of the default refresh.
TEST(ViewHelpers, RefreshingTrackingAreasTakesRectOwnerAndCursorUpdates) {
    auto view = std::make_shared<platform::appkit::View>(platform::Rect::make(0, 0, 200, 100));
    auto owner = std::make_shared<int>(7);
    refreshTrackingAreas(view, platform::Rect::make(10, 20, 30, 40), owner, true);
    ASSERT_EQ(view->trackingAreas().size(), 1u);
    const auto& area = *view->trackingAreas().front();
    EXPECT_EQ(area.rect(), platform::Rect::make(10, 20, 30, 40));
    EXPECT_EQ(area.options(), 0x45u);
    EXPECT_EQ(area.owner().get(), owner.get());
    owner.reset(); // the area does not keep its owner alive
    EXPECT_EQ(view->trackingAreas().front()->owner(), nullptr);
}

// if_ applies the padding only when condition is true. taps starts at 0 and is never tapped, so
// the rectangle stays 10 wide: 10 by 5 unpadded, and 12 by 7 with padding 1 on every side.
TEST(ViewHelpers, IfTransformsOnlyWhenTheConditionHolds) {
    struct Counter {
        bool condition;
        ui::View body(ui::Context& cx) const {
            auto taps = cx.state(0);
            const ui::View base = ui::Rectangle().frame(10.0 + *taps, 5).onTapGesture([taps] {
                taps.set(*taps + 1);
            });
            return ui::View(if_(base, condition, [](const ui::View& v) { return v.padding(1); }))
                .id("x");
        }
    };
    ui::ViewHost host(Counter{false});
    EXPECT_EQ(host.frameOf("x")->size, (platform::Size{10, 5}));
    host.setRootView(Counter{true});
    EXPECT_EQ(host.frameOf("x")->size, (platform::Size{12, 7}));
}

TEST(VisualEffectBlurTest, MakesOneMaterialViewAndWritesAllFourValuesAtEveryUpdate) {
    VisualEffectBlur blur{26, VisualEffectBlur::BlendingMode::behindWindow,
                          VisualEffectBlur::State::active, std::nullopt};
    ui::ViewHost host(ui::View(blur).frame(50, 50));
    host.update();
    // The bridge node sits below the blur's own node.
    using Bridge = ui::RepresentableImpl<VisualEffectBlur::Representable>;
    ui::Node* node = &host.root();
    // Walks first children from the root until a node has the bridge's coordinator, stopping at a
    // leaf; the ASSERT below catches reaching a leaf without one.
    while (!Bridge::coordinatorOf(*node) && node->childCount() > 0) {
        node = &node->child(0);
    }
    auto coordinator = Bridge::coordinatorOf(*node);
    ASSERT_TRUE(coordinator);
    const auto view = coordinator->visualEffectView;
    EXPECT_EQ(view->material(), 26);
    EXPECT_EQ(view->blendingMode(), VisualEffectBlur::BlendingMode::behindWindow);
    EXPECT_EQ(view->state(), VisualEffectBlur::State::active);
    EXPECT_EQ(view->appearance(), std::nullopt);
    // The new state and appearance must reach the same material view, and the node found earlier
    // is reused, so the node tree has to keep that node in place.
    blur.state = VisualEffectBlur::State::inactive;
    blur.appearance = platform::appkit::Appearance{platform::appkit::Appearance::darkAqua};
    host.setRootView(ui::View(blur).frame(50, 50));
    host.update();
    EXPECT_EQ(Bridge::coordinatorOf(*node)->visualEffectView, view) << "the same material view";
    EXPECT_EQ(view->state(), VisualEffectBlur::State::inactive);
    EXPECT_EQ(view->appearance(),
              std::optional<std::string>(platform::appkit::Appearance::darkAqua));

    // Changing only the state rewrites all four, in the order material, blending mode,
    // state, appearance; the absent appearance is written as absent.
    using Property = ui::VisualEffectView::Property;
    // Write stamps grow with each write. A material stamp above the earlier one shows material was
    // rewritten although it did not change, and stamps exactly one apart show the four writes of
    // one update in order.
    const auto materialBefore = view->lastWrite(Property::material);
    blur.state = VisualEffectBlur::State::active;
    blur.appearance.reset();
    host.setRootView(ui::View(blur).frame(50, 50));
    host.update();
    const auto material = view->lastWrite(Property::material);
    EXPECT_GT(material, materialBefore);
    EXPECT_EQ(view->lastWrite(Property::blendingMode), material + 1);
    EXPECT_EQ(view->lastWrite(Property::state), material + 2);
    EXPECT_EQ(view->lastWrite(Property::appearance), material + 3);
    EXPECT_EQ(view->appearance(), std::nullopt);
}

} // namespace
} // namespace kelvara
