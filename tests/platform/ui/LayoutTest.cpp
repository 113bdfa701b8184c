/*
 * Tests the layout engine through ViewHost: the size a host takes when none is given, the frames
 * of nodes found by id, and how preferences and observed state feed back into later updates. Most
 * tests are tables of cases, each building a fresh host and comparing host.size() and frameOf or
 * hostFrame against hand-worked rectangles or against a second host built from an equivalent tree.
 * The later tests keep one host alive across several update() calls while ObservableObject fields
 * or a platform view's own size change. They then check that the result matches what a new host
 * computes from scratch.
 */
#include "platform/reactive/Published.hpp"
#include "platform/ui/PlatformView.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
namespace {

// The slider's width and height; the knob is kH square, so it travels kW - kH = 178.
constexpr double kW = 200;
constexpr double kH = 22;

// A slider-like tree: a track, a fill that ends under the knob's centre, and a knob that
// travels W - H.
View sliderLike(float p) {
    // The reader is offered the 200 by 22 frame. For p = 0.5: w = 178, fill = 0.5 * 178 + 11 =
    // 100, and the knob is offset by 89. p == 1 is special-cased so the fill reaches the full 200
    // rather than stopping at 178 + 11 = 189.
    return GeometryReader([p](const GeometryProxy& geo) {
               const double w = geo.size().width - kH;
               const double fill = p == 1 ? geo.size().width : p * w + kH / 2;
               return ZStack(
                   Alignment::leading(),
                   {Rectangle().fill(Color::black().opacity(0.1)).id("track"),
                    ZStack(Alignment::leading(),
                           {Rectangle().fill(Color::red()).frame({.width = fill}).id("fill"),
                            Circle()
                                .fill(Color::white())
                                .frame(kH, kH, Alignment::trailing())
                                .id("knob")
                                .offset(p * w, 0)})});
           })
        .frame(kW, kH);
}

// A missing id fails the expectation and yields an empty rect instead of dereferencing null. Only
// the origin goes through the transform; the size is the node's own, so only the offsets around
// the node show in the result.
Rect hostFrame(ViewHost& host, const std::string& id) {
    Node* node = host.find(id);
    EXPECT_NE(node, nullptr) << id;
    if (!node)
        return {};
    // The node's own frame, then the offsets and scales of the views around it.
    const Transform t = node->transformToHost();
    const Rect f = node->frame();
    const Point o = t.apply(f.origin);
    return Rect{o, f.size};
}

TEST(SliderLayout, FillEndsUnderTheKnobCentreAndTheKnobTravelsTheWidthLessItsHeight) {
    struct Case {
        float p;
        double fillWidth;
        double knobX;
    };
    // Expected values follow sliderLike with w = 178: the fill is p * 178 + 11 below 1 and 200 at
    // 1, and the knob's x is p * 178.
    for (const Case c : {Case{0, 11, 0}, Case{0.5f, 100, 89},
                         Case{0.999f, 0.999f * 178 + 11, 0.999f * 178}, Case{1, 200, 178}}) {
        ViewHost host(sliderLike(c.p));
        EXPECT_EQ(host.size(), (Size{200, 22}));
        EXPECT_EQ(hostFrame(host, "track"), Rect::make(0, 0, 200, 22));
        EXPECT_NEAR(hostFrame(host, "fill").width(), c.fillWidth, 1e-4) << c.p;
        // The fill sits at the leading edge of the inner ZStack, so its origin stays at zero for
        // every p.
        EXPECT_EQ(hostFrame(host, "fill").origin, (Point{0, 0}));
        const Rect knob = hostFrame(host, "knob");
        EXPECT_NEAR(knob.minX(), c.knobX, 1e-4) << c.p;
        EXPECT_EQ(knob.size, (Size{22, 22}));
    }
}

// An empty hostSize lets the host size itself to its content, and only then is expectedSize
// checked; frames lists just the ids worth checking.
struct LayoutCase {
    const char* name;
    std::function<View()> make;
    std::optional<Size> hostSize;
    Size expectedSize;
    std::vector<std::pair<std::string, Rect>> frames;
};

View box(double w, double h, const std::string& id) {
    return Rectangle().fill(Color::black()).frame(w, h).id(id);
}

TEST(Layout, TableOfCases) {
    const std::vector<LayoutCase> cases = {
        {"padding adds on every edge",
         [] { return box(50, 20, "a").padding(10); },
         {},
         {70, 40},
         {{"a", Rect::make(10, 10, 50, 20)}}},
        {"default padding is 16",
         [] { return box(10, 10, "a").padding(); },
         {},
         {42, 42},
         {{"a", Rect::make(16, 16, 10, 10)}}},
        {"padding on chosen edges",
         [] { return box(10, 10, "a").padding(Edge::leading | Edge::top, 5); },
         {},
         {15, 15},
         {{"a", Rect::make(5, 5, 10, 10)}}},
        {"hstack spacing",
         [] {
             // Width 10 + 4 + 20 = 34 and height the taller child's 10; b is centred vertically,
             // so its y is (10 - 6) / 2 = 2.
             return HStack({.spacing = 4}, {box(10, 10, "a"), box(20, 6, "b")});
         },
         {},
         {34, 10},
         {{"a", Rect::make(0, 0, 10, 10)}, {"b", Rect::make(14, 2, 20, 6)}}},
        {"hstack default spacing is 8",
         [] {
             // 10 + 8 + 10 = 28, which puts b at x = 18.
             return HStack({box(10, 10, "a"), box(10, 10, "b")});
         },
         {},
         {28, 10},
         {{"b", Rect::make(18, 0, 10, 10)}}},
        {"hstack top alignment",
         [] {
             // Top alignment puts the short child at y = 0 instead of the centred 3.
             return HStack({.alignment = VerticalAlignment::top, .spacing = 0},
                           {box(10, 10, "a"), box(10, 4, "b")});
         },
         {},
         {20, 10},
         {{"b", Rect::make(10, 0, 10, 4)}}},
        {"vstack leading alignment",
         [] {
             // Height 5 + 2 + 5 = 12 and width the widest child's 30; leading alignment puts both
             // children at x = 0.
             return VStack({.alignment = HorizontalAlignment::leading, .spacing = 2},
                           {box(10, 5, "a"), box(30, 5, "b")});
         },
         {},
         {30, 12},
         {{"a", Rect::make(0, 0, 10, 5)}, {"b", Rect::make(0, 7, 30, 5)}}},
        {"vstack trailing alignment",
         [] {
             // Trailing alignment puts the narrower child at 30 - 10 = 20.
             return VStack({.alignment = HorizontalAlignment::trailing, .spacing = 0},
                           {box(10, 5, "a"), box(30, 5, "b")});
         },
         {},
         {30, 10},
         {{"a", Rect::make(20, 0, 10, 5)}}},
        {"spacer pushes to the ends",
         [] {
             // The frame offers 100; the spacer takes what the two 10-wide boxes leave, so b lands
             // at 90.
             return HStack({box(10, 10, "a"), Spacer(), box(10, 10, "b")}).frame({.width = 100});
         },
         {},
         {100, 10},
         {{"a", Rect::make(0, 0, 10, 10)}, {"b", Rect::make(90, 0, 10, 10)}}},
        {"flexible shapes share the width",
         [] {
             // Two equally flexible rectangles split the 100 offered evenly.
             return HStack({.spacing = 0}, {Rectangle().id("a"), Rectangle().id("b")});
         },
         Size{100, 20},
         {100, 20},
         {{"a", Rect::make(0, 0, 50, 20)}, {"b", Rect::make(50, 0, 50, 20)}}},
        {"the least flexible child is asked first",
         [] {
             // The fixed 30-wide box is sized first, leaving 70 for the flexible rectangle in
             // front of it.
             return HStack({.spacing = 0}, {Rectangle().id("a"), box(30, 20, "b")});
         },
         Size{100, 20},
         {100, 20},
         {{"a", Rect::make(0, 0, 70, 20)}, {"b", Rect::make(70, 0, 30, 20)}}},
        {"layout priority takes first",
         [] {
             // b, with priority 1, takes the full 100 before a is sized, even though a comes first
             // and would accept up to 80; only b's frame is checked.
             return HStack({.spacing = 0}, {Rectangle().frame({.maxWidth = 80}).id("a"),
                                            Rectangle().layoutPriority(1).id("b")});
         },
         Size{100, 20},
         {100, 20},
         {{"b", Rect::make(0, 0, 100, 20)}}},
        {"zstack aligns and takes the largest",
         [] {
             // The stack takes the largest child's 40 by 30; bottom-trailing alignment puts b at
             // 40 - 10, 30 - 10 = 30, 20.
             return ZStack(Alignment::bottomTrailing(), {box(40, 30, "a"), box(10, 10, "b")});
         },
         {},
         {40, 30},
         {{"b", Rect::make(30, 20, 10, 10)}}},
        {"max width infinity takes the offer",
         [] {
             // The frame takes the offered 200 of width but its content's height of 10, and is
             // centred in the 50-high host at y = 20; leading alignment keeps a at x = 0.
             return box(20, 10, "a")
                 .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                 .id("f");
         },
         Size{200, 50},
         {200, 10},
         {{"f", Rect::make(0, 20, 200, 10)}, {"a", Rect::make(0, 20, 20, 10)}}},
        {"min width grows a small child",
         [] { return box(20, 10, "a").frame({.minWidth = 50}).id("f"); },
         {},
         {50, 10},
         {{"a", Rect::make(15, 0, 20, 10)}}},
        {"ideal width answers an ideal proposal",
         [] {
             // fixedSize on the width sends an ideal proposal, which the inner frame answers with
             // 70; the 70-wide result is then centred in the 300-wide host at x = 115.
             return Rectangle()
                 .frame({.idealWidth = 70, .maxWidth = infinity})
                 .frame({.height = 5})
                 .fixedSize(true, false)
                 .id("f");
         },
         Size{300, 5},
         {70, 5},
         {{"f", Rect::make(115, 0, 70, 5)}}},
        {"fixed frame centres its content",
         [] { return box(10, 10, "a").frame(30, 20).id("f"); },
         {},
         {30, 20},
         {{"a", Rect::make(10, 5, 10, 10)}}},
        {"background takes the host's size",
         [] { return box(30, 10, "a").background(Rectangle().fill(Color::red()).id("bg")); },
         {},
         {30, 10},
         {{"bg", Rect::make(0, 0, 30, 10)}}},
        {"overlay is aligned on the host",
         [] { return box(30, 10, "a").overlay(box(4, 4, "o"), Alignment::topTrailing()); },
         {},
         {30, 10},
         {{"o", Rect::make(26, 0, 4, 4)}}},
        {"empty children take no space or spacing",
         [] {
             // An empty View in a stack adds neither width nor spacing: 10 + 8 + 10 = 28, as with
             // two children.
             return HStack({box(10, 10, "a"), View(), box(10, 10, "b")});
         },
         {},
         {28, 10},
         {{"b", Rect::make(18, 0, 10, 10)}}},
        {"negative padding reaches outwards",
         [] { return box(10, 10, "a").padding(Edge::leading, -8).id("p"); },
         {},
         {2, 10},
         {{"a", Rect::make(-8, 0, 10, 10)}}},
        {"aspect ratio fit",
         [] { return Rectangle().aspectRatio(2.0).id("a"); },
         Size{100, 100},
         {100, 100},
         {{"a", Rect::make(0, 25, 100, 50)}}},
    };
    // When a case gives a host size, expectedSize is not compared; only the listed frames are.
    for (const auto& c : cases) {
        ViewHost host(c.make(), c.hostSize);
        if (!c.hostSize) {
            EXPECT_EQ(host.size(), c.expectedSize) << c.name;
        }
        for (const auto& [id, rect] : c.frames) {
            EXPECT_EQ(host.frameOf(id), rect) << c.name << ": " << id;
        }
    }
}

// A frame places its content at the width it takes; it is as tall as its content is there.
// A text wider than the frame's maximum wraps at that width, as in a frame of that width.
TEST(Layout, AFrameIsAsTallAsItsContentAtTheWidthItGivesIt) {
    // The ASSERT guards the premise: if this text fit in 500 points on one line, the cases would
    // not exercise wrapping.
    const std::string line =
        "A notice about the displays, far too long to be shown on one line of five hundred points";
    const auto text = [&] { return Text(line).id("t"); };
    ASSERT_GT(ViewHost(text()).fittingSize().width, 500) << "one line is wider than the maximum";
    const auto narrow = [&] { return Text("Dimmed").id("t"); };
    struct Case {
        const char* name;
        std::function<View()> make, expected;
        std::optional<Size> hostSize;
    };
    // Each case is compared with a host built from a tree that states the result directly. A
    // maxWidth of 500 must act like a width of 500 for the long text. A narrower content keeps its
    // own size under a maxWidth, and a minWidth of 300 acts like a width of 300.
    const std::vector<Case> cases = {
        {"ideal size",
         [&] { return text().frame({.maxWidth = 500}).id("f"); },
         [&] { return text().frame({.width = 500}).id("f"); },
         {}},
        {"ideal width of a fixed size",
         [&] { return text().frame({.maxWidth = 500}).id("f").fixedSize(true, false); },
         [&] { return text().frame({.width = 500}).id("f"); }, Size{700, 400}},
        {"a narrower content keeps its size",
         [&] { return narrow().frame({.maxWidth = 500}).id("f"); },
         [&] { return narrow().id("f"); },
         {}},
        {"a minimum width",
         [&] { return narrow().frame({.minWidth = 300}).id("f"); },
         [&] { return narrow().frame({.width = 300}).id("f"); },
         {}},
    };
    for (const auto& c : cases) {
        ViewHost host(c.make(), c.hostSize);
        ViewHost expected(c.expected(), c.hostSize);
        EXPECT_EQ(host.size(), expected.size()) << c.name;
        for (const std::string id : {"f", "t"}) {
            EXPECT_EQ(host.frameOf(id), expected.frameOf(id)) << c.name << ": " << id;
        }
    }
}

TEST(Layout, GeometryReaderOffersItsSizeAndNamedFrames) {
    Size seen{};
    Rect inSpace{};
    // Padding 10 leaves 100 by 80 of the 120 by 100 host, and the top box takes 30 of the height,
    // so the reader is offered 100 by 50. The named space is the stack inside the padding, which
    // puts the reader at y = 30 there and at y = 40 in the host.
    ViewHost host(VStack({.spacing = 0},
                         {box(100, 30, "top"), GeometryReader([&](const GeometryProxy& g) {
                              seen = g.size();
                              inSpace = g.frame(CoordinateSpace::named("outer"));
                              return Rectangle().frame({.width = g.size().width / 2}).id("half");
                          })})
                      .coordinateSpace("outer")
                      .padding(10),
                  Size{120, 100});
    host.update();
    EXPECT_EQ(seen, (Size{100, 50}));
    EXPECT_EQ(inSpace, Rect::make(0, 30, 100, 50));
    EXPECT_EQ(host.frameOf("half"), Rect::make(10, 40, 50, 50));
}

// A preference key that sums its values: reduce gets each next value only by calling next,
// starting from defaultValue's 0.
struct WidthKey {
    using Value = double;
    static Value defaultValue() { return 0; }
    static void reduce(Value& value, const std::function<Value()>& next) { value += next(); }
};

TEST(Layout, PreferencesCombineUpwardsAndReportChanges) {
    std::vector<double> reported;
    struct Measured {
        std::vector<double> widths;
        std::vector<double>* reported;
        View body(Context&) const {
            std::vector<View> children;
            for (double w : widths) {
                children.push_back(Rectangle().frame(w, 5).preference<WidthKey>(w));
            }
            return HStack(children).onPreferenceChange<WidthKey>(
                [r = reported](const double& v) { r->push_back(v); });
        }
    };
    // The three widths add to 60, which must be reported once after the first update.
    ViewHost host(Measured{{10, 20, 30}, &reported});
    host.update();
    ASSERT_EQ(reported, (std::vector<double>{60}));
    host.setRootView(Measured{{10, 20, 30}, &reported});
    host.update();
    EXPECT_EQ(reported.size(), 1u) << "an unchanged value is not reported again";
    // A single 5 changes the sum, so it is reported after the 60.
    host.setRootView(Measured{{5}, &reported});
    host.update();
    EXPECT_EQ(reported, (std::vector<double>{60, 5}));
}

TEST(Layout, SizeReadBackThroughPreferenceAndStateSettles) {
    struct SizeKey {
        using Value = Size;
        static Value defaultValue() { return {}; }
        // Keeps the first value gathered: next is called but its result is dropped.
        static void reduce(Value&, const std::function<Value()>& next) { next(); }
    };
    Size measured{};
    struct Reader {
        Size* out;
        View body(Context& cx) const {
            // State starts at zero. The background GeometryReader reports 37 by 12 through the
            // preference, onPreferenceChange writes that into state, and the next evaluation of
            // body copies it into out. The expectation after a single update() requires the host
            // to carry this loop through until it stops changing.
            auto size = cx.state(Size{});
            *out = *size;
            return box(37, 12, "content")
                .background(GeometryReader([](const GeometryProxy& g) {
                    return View(Color::clear()).preference<SizeKey>(g.size());
                }))
                .onPreferenceChange<SizeKey>([size](const Size& s) { size.set(s); });
        }
    };
    ViewHost host(Reader{&measured});
    host.update();
    EXPECT_EQ(measured, (Size{37, 12}));
}

// Parts of a column that each observe their own object, as the on-screen display's symbol and
// level do: a change re-evaluates one part and leaves the others as they were, and the layout
// and the gathered preferences must follow it wherever it reaches.
class Level : public reactive::ObservableObject {
public:
    reactive::Published<double> width{40, this};
};

class Words : public reactive::ObservableObject {
public:
    reactive::Published<std::string> word{"Gamma", this};
};

// Observes level, so a width change re-evaluates this part; the bar's width is also its WidthKey
// contribution.
struct Bar {
    std::shared_ptr<Level> level;
    // The defaulted equality compares the shared_ptr, so two Bars are equal only when bound to the
    // same Level.
    bool operator==(const Bar&) const = default;
    View body(Context& context) const {
        context.observe(level);
        return Rectangle()
            .frame(level->width.get(), 6)
            .id("bar")
            .preference<WidthKey>(level->width.get());
    }
};

// Contributes its string's length to WidthKey, so the column's sum is the bar's width plus the
// word's length.
struct Word {
    std::shared_ptr<Words> words;
    bool operator==(const Word&) const = default;
    View body(Context& context) const {
        context.observe(words);
        return Text(words->word.get())
            .id("word")
            .preference<WidthKey>(static_cast<double>(words->word.get().size()));
    }
};

// The column reports the sum it gathers: the bar's width and the word's length.
View column(double width, const std::string& word, std::vector<double>* reported = nullptr,
            std::shared_ptr<Level> level = std::make_shared<Level>(),
            std::shared_ptr<Words> words = std::make_shared<Words>()) {
    // Assigning the Published fields sets the starting values; a caller that passes its own
    // objects keeps them so it can change them later.
    level->width = width;
    words->word = word;
    return VStack({.spacing = 4},
                  {View(Word{words}), Rectangle().frame(20, 20).id("square"),
                   HStack({View(Bar{level}), Rectangle().frame(8, 8).id("after")}).id("row")})
        .padding(6)
        .onPreferenceChange<WidthKey>([reported](const double& sum) {
            // reported may be null for a host built only to compare frames.
            if (reported) {
                reported->push_back(sum);
            }
        });
}

TEST(Layout, AChangedPartIsLaidOutAndGatheredAsANewHostDoes) {
    const std::vector<std::string> ids = {"word", "square", "bar", "after", "row"};
    struct Case {
        const char* what;
        std::optional<double> width;     // the bar's, when it changes
        std::optional<std::string> word; // when it changes
    };
    const Case cases[] = {
        {"a bar as wide as before", 40, {}},
        {"a wider bar moves what follows it and widens the column", 90, {}},
        {"a narrower bar", 12, {}},
        {"a longer word widens the column and moves the parts under it",
         {},
         "Overlay and more words"},
        {"a shorter word", {}, "Dim"},
        {"both at once", 55, "Gamma"},
        {"back to the first", 40, {}},
    };
    // One host lives across all cases, each change applied on top of the previous ones; a case
    // that leaves a value unset keeps the last one, so "a shorter word" still has the 12-wide bar.
    auto level = std::make_shared<Level>();
    auto words = std::make_shared<Words>();
    std::vector<double> reported;
    ViewHost host(column(40, "Gamma", &reported, level, words));
    host.update();
    for (const auto& c : cases) {
        if (c.width) {
            level->width = *c.width;
        }
        if (c.word) {
            words->word = *c.word;
        }
        host.update();
        const double width = level->width.get();
        const std::string word = words->word.get();
        ASSERT_FALSE(reported.empty());
        // For example, the 90-wide bar with "Gamma" must report 90 + 5 = 95.
        EXPECT_EQ(reported.back(), width + static_cast<double>(word.size())) << c.what;
        // A fresh host built from the same values is the reference for the size and every frame.
        ViewHost fresh(column(width, word));
        EXPECT_EQ(host.size(), fresh.size()) << c.what;
        for (const auto& id : ids) {
            EXPECT_EQ(hostFrame(host, id), hostFrame(fresh, id)) << c.what << ": " << id;
        }
    }
}

// A platform view whose size its owner sets outside any update.
class Sized final : public PlatformView {
public:
    void draw(DrawContext&, const Rect&, const EnvironmentValues&) const override {}
    // Returns the public size field, which the test changes directly between updates.
    Size intrinsicContentSize() const override { return size; }
    Size size{30, 10};
};

struct SizedByItsOwner {
    // A shared slot that makeView fills, so the test can reach the view the host made.
    std::shared_ptr<std::shared_ptr<Sized>> made;
    struct Coordinator {};
    std::shared_ptr<Coordinator> makeCoordinator() const { return std::make_shared<Coordinator>(); }
    std::shared_ptr<Sized> makeView(Coordinator&) const {
        *made = std::make_shared<Sized>();
        return *made;
    }
    void updateView(Sized&, Coordinator&) const {}
};

// The first view over a square and a bar.
View above(View first, const std::shared_ptr<Level>& level) {
    return VStack(
        {std::move(first).id("sized"), Rectangle().frame(20, 20).id("below"), View(Bar{level})});
}

// The next layout takes in a size the platform view's owner changed, though no update changed
// the view: the host lays out as a host with a view of that size in its place does.
TEST(Layout, APlatformViewsOwnSizeIsTakenInByTheNextLayout) {
    const SizedByItsOwner sized{std::make_shared<std::shared_ptr<Sized>>()};
    auto level = std::make_shared<Level>();
    ViewHost host(above(View(Representable(sized)), level));
    host.update();
    (*sized.made)->size = {120, 45};
    level->width = 60; // another part changes
    host.update();
    auto sameLevel = std::make_shared<Level>();
    sameLevel->width = 60;
    // The reference host puts a plain 120 by 45 rectangle where the sized view was, with a bar of
    // the same 60 width.
    ViewHost expected(above(Rectangle().frame(120, 45), sameLevel));
    EXPECT_EQ(host.size(), expected.size());
    for (const std::string id : {"sized", "below", "bar"}) {
        EXPECT_EQ(hostFrame(host, id), hostFrame(expected, id)) << id;
    }
}

} // namespace
} // namespace platform::ui
