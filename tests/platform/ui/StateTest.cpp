#include "platform/reactive/Published.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/Namespace.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using runtime::MainExecutor;

using runtime::ExecutorDriver;

class Model : public reactive::ObservableObject {
public:
    reactive::Published<int> count{0, this};
    reactive::Published<std::string> name{"a", this};
};

struct Counts {
    int parent = 0;
    int child = 0;
    int other = 0;
};

// A child that observes the model; its parent does not.
struct ModelRow {
    std::shared_ptr<Model> model;
    Counts* counts;
    View body(Context& cx) const {
        ++counts->child;
        auto m = cx.observe(model);
        return Rectangle().fill(Color::black()).frame(10.0 * (m->count + 1), 10).id("row");
    }
};

struct Unrelated {
    int value;
    Counts* counts;
    bool operator==(const Unrelated& o) const { return value == o.value; }
    View body(Context&) const {
        ++counts->other;
        return Rectangle().frame(5, 5);
    }
};

struct Screen {
    std::shared_ptr<Model> model;
    Counts* counts;
    View body(Context& cx) const {
        ++counts->parent;
        auto local = cx.state(0);
        return VStack({ModelRow{model, counts}, Unrelated{1, counts},
                       Rectangle()
                           .frame(1.0 + *local, 1)
                           .onTapGesture([local] { local.set(*local + 1); })
                           .id("tap")});
    }
};

TEST(State, APublishedChangeReevaluatesOnlyTheViewsThatReadTheObject) {
    auto model = std::make_shared<Model>();
    Counts counts;
    ViewHost host(Screen{model, &counts});
    host.update();
    EXPECT_EQ(counts.parent, 1);
    EXPECT_EQ(counts.child, 1);
    model->count = 2;
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(counts.parent, 1);
    EXPECT_EQ(counts.child, 2);
    EXPECT_EQ(counts.other, 1);
    EXPECT_EQ(host.frameOf("row")->width(), 30) << "the body read the stored value";
    // The parent's own state re-evaluates the parent; the equal value below is skipped.
    host.mouseDown(host.frameOf("tap")->origin);
    host.mouseUp(host.frameOf("tap")->origin);
    EXPECT_EQ(counts.parent, 2);
    EXPECT_EQ(counts.other, 1);
    EXPECT_EQ(host.frameOf("tap")->width(), 2);
}

struct Counter {
    int initial;
    View body(Context& cx) const {
        auto value = cx.state(initial);
        return Rectangle()
            .frame(static_cast<double>(*value), 1)
            .onTapGesture([value] { value.set(*value + 1); })
            .id("bar");
    }
};

TEST(State, StateKeepsItsFirstValueAndIgnoresLaterArguments) {
    ViewHost host(Counter{10});
    EXPECT_EQ(host.frameOf("bar")->width(), 10);
    host.setRootView(Counter{50});
    EXPECT_EQ(host.frameOf("bar")->width(), 10);
    host.mouseDown({0.5, 0.5});
    host.mouseUp({0.5, 0.5});
    EXPECT_EQ(host.frameOf("bar")->width(), 11);
    // Another id is another view with fresh state.
    host.setRootView(View(Counter{50}).id("other"));
    EXPECT_EQ(host.frameOf("bar")->width(), 50);
}

TEST(State, ItemsKeepTheirStateWhenReorderedById) {
    auto list = [](std::vector<int> items) {
        return VStack({ForEach(
            items, [](int i) { return std::to_string(i); },
            [](int i) { return View(Counter{i}).id("c" + std::to_string(i)); })});
    };
    ViewHost host(VStack({list({1, 2})}));
    // Bump item 1 to 2 wide.
    const Rect first = *host.frameOf("c1");
    host.mouseDown({first.midX(), first.midY()});
    host.mouseUp({first.midX(), first.midY()});
    host.setRootView(VStack({list({2, 1})}));
    host.update();
    EXPECT_EQ(host.find("c1")->child(0).child(0).frame().width(), 2);
    EXPECT_EQ(host.find("c2")->child(0).child(0).frame().width(), 2);
    EXPECT_LT(host.frameOf("c2")->minY(), host.frameOf("c1")->minY());
}

struct NeedsModel {
    View body(Context& cx) const {
        auto model = cx.environmentObject<Model>();
        return Rectangle().frame(static_cast<double>(model->count.get()), 1).id("bar");
    }
};

TEST(State, EnvironmentObjectsReachDescendantsAndAreObserved) {
    auto model = std::make_shared<Model>();
    model->count = 7;
    ViewHost host(VStack({NeedsModel{}}).padding(3).environmentObject(model));
    EXPECT_EQ(host.frameOf("bar")->width(), 7);
    model->count = 9;
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(host.frameOf("bar")->width(), 9);
}

TEST(StateDeathTest, AMissingEnvironmentObjectStopsTheProcess) {
    EXPECT_DEATH(
        {
            ViewHost host(NeedsModel{});
            host.update();
        },
        "environment object");
}

TEST(State, AppearDisappearAndChangeActions) {
    std::vector<std::string> log;
    struct Item {
        bool shown;
        int value;
        std::vector<std::string>* log;
        View body(Context&) const {
            auto l = log;
            return VStack({shown ? Rectangle()
                                       .frame(5, 5)
                                       .onAppear([l] { l->push_back("appear"); })
                                       .onDisappear([l] { l->push_back("disappear"); })
                                 : View(),
                           Rectangle().frame(5, 5).onChange<int>(value, [l](const int& v) {
                               l->push_back("change " + std::to_string(v));
                           })});
        }
    };
    ViewHost host(Item{true, 1, &log});
    host.update();
    host.setRootView(Item{true, 1, &log});
    host.update();
    host.setRootView(Item{false, 2, &log});
    host.update();
    EXPECT_EQ(log, (std::vector<std::string>{"appear", "change 2", "disappear"}));
}

TEST(State, ARootOfAnotherKindReplacesTheOldTree) {
    std::vector<std::string> log;
    struct Counter {
        std::vector<std::string>* log;
        View body(Context& cx) const {
            auto count = cx.state(0);
            auto l = log;
            return Rectangle()
                .frame(5, 5)
                .onTapGesture([count] { count.set(*count + 1); })
                .onDisappear([l] { l->push_back("gone"); })
                .id("count-" + std::to_string(*count));
        }
    };
    struct Other {
        View body(Context&) const { return Rectangle().frame(5, 5).id("other"); }
    };
    ViewHost host(Counter{&log});
    host.mouseDown({2, 2});
    host.mouseUp({2, 2});
    ASSERT_NE(host.find("count-1"), nullptr);

    host.setRootView(Other{});
    host.update();
    EXPECT_EQ(log, (std::vector<std::string>{"gone"})) << "the old tree was told it left";
    EXPECT_NE(host.find("other"), nullptr);

    host.setRootView(Counter{&log});
    EXPECT_NE(host.find("count-0"), nullptr) << "coming back starts with fresh state";
}

TEST(State, AViewKeepsItsAnimationNamespaceWhileItStaysInPlace) {
    struct Seen {
        std::vector<NamespaceID> ids;
    };
    struct Reader {
        int generation;
        Seen* seen;
        View body(Context& cx) const {
            seen->ids.push_back(Namespace(cx));
            return Rectangle().frame(1, 1);
        }
    };
    Seen left, right;
    auto tree = [&](int generation, bool withLeft) {
        return HStack(
            {withLeft ? View(Reader{generation, &left}) : View(), Reader{generation, &right}});
    };
    ViewHost host(tree(1, true));
    host.update();
    host.setRootView(tree(2, true));
    host.update();
    ASSERT_EQ(left.ids.size(), 2u);
    ASSERT_EQ(right.ids.size(), 2u);
    EXPECT_EQ(left.ids[0], left.ids[1]) << "the same across evaluations";
    EXPECT_EQ(right.ids[0], right.ids[1]);
    EXPECT_FALSE(left.ids[0] == right.ids[0]) << "each view has its own";

    host.setRootView(tree(3, false));
    host.update();
    host.setRootView(tree(4, true));
    host.update();
    EXPECT_FALSE(left.ids.back() == left.ids[0]) << "a view that came back has a new one";
    EXPECT_EQ(right.ids.back(), right.ids[0]);
}

TEST(State, DynamicEnvironmentValuesFlowDown) {
    struct Reads {
        std::vector<bool>* seen;
        View body(Context& cx) const {
            seen->push_back(cx.isEnabled());
            return Rectangle().frame(1, 1);
        }
    };
    std::vector<bool> seen;
    ViewHost host(VStack({Reads{&seen}}).disabled(false));
    host.update();
    host.setRootView(VStack({Reads{&seen}}).disabled(true).disabled(false));
    host.update();
    EXPECT_EQ(seen, (std::vector<bool>{true, false})) << "a view disabled above stays disabled";
}

} // namespace
} // namespace platform::ui
