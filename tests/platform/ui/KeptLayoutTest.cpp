#include "platform/ui/Node.hpp"
#include "platform/ui/UI.hpp"
#include "platform/ui/Updater.hpp"
#include "tests/platform/ui/Printers.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A body evaluated again makes every view value anew. Values that size and place their views
// as the ones they replace leave the layout as it was (nothing is measured again); values that
// do not are laid out again, and what follows them moves.
namespace platform::ui {
namespace {

// Holds the tree under test and counts how often it is measured: a layout change anywhere
// below it has it measured again, a layout kept whole does not.
class Measured final : public ViewImpl {
public:
    Measured(std::shared_ptr<int> count, View content)
        : count_(std::move(count)), content_(std::move(content)) {}
    void update(Node& node, Updater& updater) const override {
        updater.reconcileOne(node, content_, node.environmentPtr());
    }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override {
        ++*count_;
        return node.child(0).sizeThatFits(proposal);
    }
    bool laysOutLike(const ViewImpl&) const override { return true; }

private:
    std::shared_ptr<int> count_;
    View content_;
};

// A body of its own that is evaluated whenever its parent is (it has no ==).
struct Labelled {
    std::string label;
    View body(Context&) const { return Text(label).padding(2); }
};

// Adds up what the views below give.
struct Total {
    using Value = double;
    static Value defaultValue() { return 0; }
    static void reduce(Value& value, const std::function<Value()>& next) { value += next(); }
};

// A button style whose only option is the padding around the label.
class Padded final : public ButtonStyle {
public:
    explicit Padded(double amount) : amount_(amount) {}
    View makeBody(const ButtonConfiguration& configuration, Context&) const override {
        return configuration.label.padding(amount_).background(Rectangle().fill(Color::gray(0.5)));
    }
    bool sameAs(const ButtonStyle& other) const override {
        const auto* padded = dynamic_cast<const Padded*>(&other);
        return padded && padded->amount_ == amount_;
    }

private:
    double amount_;
};

// The view under test, made for a variant.
using Make = std::function<View(int variant)>;

// The view under test above a square that follows it in a column.
Make inColumn(Make make) {
    return [make](int variant) {
        return VStack({.alignment = HorizontalAlignment::leading, .spacing = 0},
                      {make(variant).id("tested"), Rectangle().frame(8, 8).id("after")});
    };
}

// A host showing the tree made for variant 0, laid out once.
struct Shown {
    Make make;
    std::shared_ptr<int> measured = std::make_shared<int>(0);
    ViewHost host;
    explicit Shown(Make tree)
        : make(std::move(tree)), host(View(std::make_shared<const Measured>(measured, make(0)))) {
        host.update();
    }
    // Evaluates the tree again, made for `variant`.
    void show(int variant) {
        host.setRootView(View(std::make_shared<const Measured>(measured, make(variant))));
        host.update();
    }
};

Rect frameOf(ViewHost& host, const std::string& id) {
    const Node* node = host.find(id);
    EXPECT_NE(node, nullptr) << id;
    return node ? node->frame() : Rect{};
}

struct Case {
    const char* what;
    Make make;
};

// One value for every tree: a view that is the very value it replaces is left alone, so each
// case below counts only the views it makes.
View box() {
    static const View made = Rectangle().fill(Color::black()).frame(20, 10);
    return made;
}

// Variant 1 differs from variant 0 only in what does not size or place anything.
TEST(KeptLayout, AnEqualValueMadeAnewKeepsTheLayout) {
    const Case cases[] = {
        {"padding", [](int) { return box().padding(4); }},
        {"fixed frame", [](int) { return Rectangle().frame(20, 10, Alignment::leading()); }},
        {"flexible frame", [](int) { return box().frame({.minWidth = 30, .maxWidth = 40}); }},
        {"column",
         [](int) {
             return VStack({.spacing = 3}, {box(), box()});
         }},
        {"row",
         [](int) {
             return HStack({.alignment = VerticalAlignment::top}, {box(), box()});
         }},
        {"layers",
         [](int) {
             return ZStack(Alignment::topLeading(), {box(), box()});
         }},
        {"environment", [](int) { return box().foregroundColor(Color::red()); }},
        {"id", [](int) { return box().id("inner"); }},
        {"hover", [](int) { return box().onHover([](bool) {}); }},
        {"drag", [](int) { return box().gesture(DragGesture{}); }},
        {"content shape", [](int) { return box().contentShape(Circle()); }},
        {"hit testing", [](int v) { return box().allowsHitTesting(v == 0); }},
        {"change action", [](int) { return box().onChange<int>(1, [](const int&) {}); }},
        {"appear action", [](int) { return box().onAppear([] {}); }},
        {"transition", [](int) { return box().transition(Transition::opacity()); }},
        {"one of two", [](int) { return Conditional(true, box(), Text("other")); }},
        {"body of its own", [](int) { return View(Labelled{"label"}); }},
        {"button", [](int) { return Button(Text("Press"), [] {}); }},
        {"shape of another colour",
         [](int v) { return Circle().fill(v ? Color::red() : Color::blue()).frame(9, 9); }},
        {"text of another colour",
         [](int v) { return Text("Words").foregroundColor(v ? Color::red() : Color::blue()); }},
        {"background", [](int) { return box().background(Circle().fill(Color::red())); }},
        {"overlay", [](int) { return box().overlay(Text("on"), Alignment::top()); }},
        {"fixed size", [](int) { return Text("Words").fixedSize(); }},
        {"layout priority",
         [](int) {
             return HStack({box().layoutPriority(1), box()});
         }},
        {"aspect ratio", [](int) { return box().aspectRatio(2); }},
        {"z index", [](int v) { return box().zIndex(v); }},
        {"hidden", [](int) { return box().hidden(); }},
        {"tap", [](int) { return box().onTapGesture([] {}); }},
        {"toggle", [](int) { return Toggle("Dim", Binding<bool>::constant(true)); }},
        {"preference", [](int) { return box().preference<Total>(2); }},
        {"preference action",
         [](int) { return box().onPreferenceChange<Total>([](const double&) {}); }},
        {"button in an equal style",
         [](int) { return Button(Text("Press"), [] {}).buttonStyle(std::make_shared<Padded>(5)); }},
    };
    for (const auto& c : cases) {
        Shown shown(c.make);
        const int first = *shown.measured;
        ASSERT_GT(first, 0) << c.what;
        const Size before = shown.host.size();
        shown.show(1);
        EXPECT_EQ(*shown.measured, first) << c.what << ": measured again";
        EXPECT_EQ(shown.host.size(), before) << c.what;
    }
}

// Variant 1 sizes or places the tested view otherwise: the layout is made again, as a new
// host makes it, and what follows moves.
TEST(KeptLayout, AChangedLayoutValueLaysOutAgain) {
    const Case cases[] = {
        {"padding", [](int v) { return box().padding(v ? 9 : 4); }},
        {"padded edges", [](int v) { return box().padding(v ? Edge::top : Edge::leading, 6); }},
        {"fixed frame", [](int v) { return Rectangle().frame(20, v ? 30 : 10); }},
        {"frame alignment",
         [](int v) {
             return box().id("inside").frame(40, 10,
                                             v ? Alignment::trailing() : Alignment::leading());
         }},
        {"flexible frame", [](int v) { return box().frame({.minHeight = v ? 25.0 : 12.0}); }},
        {"column spacing",
         [](int v) {
             return VStack({.spacing = v ? 12.0 : 2.0}, {box(), box()});
         }},
        {"row alignment",
         [](int v) {
             return HStack({.alignment = v ? VerticalAlignment::bottom : VerticalAlignment::top},
                           {box(), Rectangle().frame(6, 30), Rectangle().frame(3, 3).id("inside")});
         }},
        {"layers alignment",
         [](int v) {
             return ZStack(v ? Alignment::bottomTrailing() : Alignment::topLeading(),
                           {Rectangle().frame(30, 30), Rectangle().frame(5, 5).id("inside")});
         }},
        {"one of two", [](int v) { return Conditional(v == 0, box(), Rectangle().frame(5, 40)); }},
        {"text in another size",
         [](int v) { return Text("Words").font(Font::system(v ? 30 : 10)); }},
        {"layout priority",
         [](int v) {
             return HStack({Text("Left words").layoutPriority(v ? 0 : 1).id("inside"),
                            Text("Right words").layoutPriority(v ? 1 : 0)})
                 .frame(60, 40);
         }},
        {"aspect ratio",
         [](int v) { return Rectangle().id("inside").aspectRatio(v ? 0.5 : 2).frame(40, 40); }},
        {"fixed size",
         [](int v) {
             return Text("Some longer words").id("inside").fixedSize(v == 0, false).frame(30, 20);
         }},
        {"background alignment",
         [](int v) {
             return box().background(Rectangle().frame(4, 4).id("inside"),
                                     v ? Alignment::bottomTrailing() : Alignment::topLeading());
         }},
        {"button in another style",
         [](int v) {
             return Button(Text("Press"), [] {}).buttonStyle(std::make_shared<Padded>(v ? 12 : 3));
         }},
    };
    for (const auto& c : cases) {
        Shown shown(inColumn(c.make));
        // The square after the tested view, or the part inside it that its value places.
        const std::string moving = shown.host.find("inside") ? "inside" : "after";
        const Rect before = frameOf(shown.host, moving);
        shown.show(1);
        ViewHost fresh(inColumn(c.make)(1));
        fresh.update();
        EXPECT_NE(frameOf(fresh, moving), before) << c.what << ": the case moves nothing";
        EXPECT_EQ(shown.host.size(), fresh.size()) << c.what;
        for (const std::string id : {"tested", "after", moving.c_str()}) {
            EXPECT_EQ(frameOf(shown.host, id), frameOf(fresh, id)) << c.what << ": " << id;
        }
    }
}

} // namespace
} // namespace platform::ui
