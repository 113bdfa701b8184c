/*
 * Checks several small ui-kit pieces on their own: how HighlightedText splits its text and keeps
 * its first appearance, where EdgeBorder puts its strips, how blend mixes colours, when completion
 * callbacks fire, how anyView erases a view's type, and how NamespaceWrapper changes reach
 * observing views. Most tests build a ViewHost around a root view, update it, and then read
 * frames, pixels or styled pieces. The animation tests move time on the shared ExecutorDriver,
 * whose queued work runs only on runUntilIdle or advance. The helpers runsOf, rectangles and
 * barWidth turn results into plain values that tables of cases can compare.
 */
#include "platform/render/Image.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/ui/UI.hpp"
#include "ui-kit/AnimationCompletionObserver.hpp"
#include "ui-kit/AnyView.hpp"
#include "ui-kit/Blend.hpp"
#include "ui-kit/EdgeBorder.hpp"
#include "ui-kit/HighlightedText.hpp"
#include "ui-kit/NamespaceWrapper.hpp"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvara {
namespace {

using platform::runtime::ExecutorDriver;
using platform::ui::ColorScheme;
using platform::ui::View;

// The text as runs of (characters, highlighted), empty runs dropped and neighbouring plain
// runs joined.
using Runs = std::vector<std::pair<std::string, bool>>;
// Folds the styled pieces into runs. Empty pieces are skipped, and a plain piece joins a plain run
// just before it. A coloured piece always starts its own run, so neighbouring highlighted
// characters stay apart, as "d" and "e" do in the "abcdef" case.
Runs runsOf(const HighlightedText& text) {
    Runs runs;
    const auto styled = text.styled();
    for (const auto& piece : styled.pieces()) {
        if (piece.text.empty()) {
            continue;
        }
        // Any colour at all marks a piece as highlighted; the colour itself is checked in a
        // separate test.
        const bool marked = piece.color.has_value();
        if (!marked && !runs.empty() && !runs.back().second) {
            runs.back().first += piece.text;
        } else {
            runs.emplace_back(piece.text, marked);
        }
    }
    return runs;
}

TEST(HighlightedText, MarksTheCharactersAtTheGivenPositions) {
    struct Case {
        std::string text;
        std::vector<long> indices;
        Runs expected;
    };
    // Positions may come in any order, may repeat, and may fall outside the text. A position
    // outside the text marks nothing, so -1, 5 and 99 on five characters leave the text plain.
    const Case cases[] = {
        {"abcde", {}, {{"abcde", false}}},
        {"abcde", {4, 1}, {{"a", false}, {"b", true}, {"cd", false}, {"e", true}}},
        {"abcde", {0, 4}, {{"a", true}, {"bcd", false}, {"e", true}}},
        {"abcde", {0}, {{"a", true}, {"bcde", false}}},
        {"abcde", {4}, {{"abcd", false}, {"e", true}}},
        {"abcde", {2}, {{"ab", false}, {"c", true}, {"de", false}}},
        {"abcdef",
         {1, 3, 4},
         {{"a", false}, {"b", true}, {"c", false}, {"d", true}, {"e", true}, {"f", false}}},
        {"abcde", {0, 2}, {{"a", true}, {"b", false}, {"c", true}, {"de", false}}},
        {"abcde", {-1, 5, 99}, {{"abcde", false}}},
        {"", {0, 1}, {}},
        // a position listed twice shows its character once
        {"abcde", {2, 2}, {{"ab", false}, {"c", true}, {"de", false}}},
        {"abcde", {3, 1, 3}, {{"a", false}, {"b", true}, {"c", false}, {"d", true}, {"e", false}}},
        // positions count characters, not bytes
        {"äöü", {1}, {{"ä", false}, {"ö", true}, {"ü", false}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runsOf({c.text, c.indices, Color::red()}), c.expected) << c.text;
        // Highlighting only styles the text, so in every case the joined string must equal the
        // input.
        EXPECT_EQ(HighlightedText({c.text, c.indices, Color::red()}).styled().string(), c.text);
    }
}

// Once shown, the view keeps the width of its first text even after the root is replaced. widthOf
// builds a fresh host to measure what a text would take on its own.
TEST(HighlightedText, KeepsWhatItFirstAppearedWith) {
    const auto root = [](std::string text, std::vector<long> indices) {
        return platform::ui::VStack(
            {View(HighlightedText{std::move(text), std::move(indices), Color::red()}).id("text")});
    };
    const auto widthOf = [&root](std::string text) {
        platform::ui::ViewHost host(root(std::move(text), {}));
        return host.frameOf("text")->width();
    };
    platform::ui::ViewHost host(root("abc", {0}));
    const double first = host.frameOf("text")->width();
    // The replacement has a longer text and other positions, yet the frame must keep the first
    // width.
    host.setRootView(root("a much longer text", {1, 2}));
    EXPECT_EQ(host.frameOf("text")->width(), first);
    EXPECT_EQ(first, widthOf("abc"));
    // Without this check the test would also pass if both texts happened to be the same width.
    EXPECT_GT(widthOf("a much longer text"), first) << "a new text would show wider";
}

TEST(HighlightedText, HighlightsInTheGivenColour) {
    // "a" stays plain, so the last piece is the highlighted "b", and it must carry exactly the
    // colour passed in.
    const auto styled = HighlightedText{"ab", {1}, Color::rgb(0, 0, 1)}.styled();
    const auto& pieces = styled.pieces();
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.back().text, "b");
    EXPECT_EQ(pieces.back().color, Color::rgb(0, 0, 1));
}

// A path of rectangles given as (x, y, width, height), built independently of the shape.
platform::ui::Path rectangles(const std::vector<std::vector<double>>& list) {
    platform::ui::Path path;
    for (const auto& r : list) {
        path.addRect({{r[0], r[1]}, {r[2], r[3]}});
    }
    return path;
}

// Each edge gives a strip as thick as the border. It is placed inside that edge and then shifted
// half a point outward, and it is also shifted half a point left or up along its length. With
// width 4 on (10, 10, 50, 30), the bottom strip sits at y = 40 - 4 + 0.5 = 36.5 and x = 10 - 0.5 =
// 9.5. An edge listed twice gives two strips, and no edges give an empty path.
TEST(EdgeBorder, StripsSitHalfAPointOutward) {
    const platform::Rect rect{{0, 0}, {100, 20}};
    using E = EdgeBorder::Edge;
    struct Case {
        std::vector<E> edges;
        std::vector<std::vector<double>> expected;
    };
    const Case cases[] = {
        {{E::top, E::bottom}, {{-0.5, -0.5, 100, 1}, {-0.5, 19.5, 100, 1}}},
        {{E::leading, E::trailing}, {{-0.5, -0.5, 1, 20}, {99.5, -0.5, 1, 20}}},
        {{E::top, E::top}, {{-0.5, -0.5, 100, 1}, {-0.5, -0.5, 100, 1}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((EdgeBorder{1, c.edges}.path(rect)), rectangles(c.expected));
    }
    EXPECT_EQ((EdgeBorder{4, {E::bottom, E::trailing}}.path({{10, 10}, {50, 30}})),
              (rectangles({{9.5, 36.5, 50, 4}, {56.5, 9.5, 4, 30}})));
}

// The first argument is the colour blended towards, and black is the starting colour. A fraction
// of 0.25 moves red and blue a quarter of the way from 0 to 1, and a NaN fraction leaves the start
// unchanged.
TEST(Blend, MixesTheStartingColourTowardsTheOther) {
    const Color black = Color::rgb(0, 0, 0);
    const Color white = Color::rgb(1, 1, 1);
    struct Case {
        double fraction;
        double expected;
    };
    for (const Case c : {Case{0, 0}, Case{0.25, 0.25}, Case{1, 1}}) {
        const auto rgba = blend(white, black, c.fraction).resolve(ColorScheme::light);
        EXPECT_NEAR(rgba.red, c.expected, 1e-9) << c.fraction;
        EXPECT_NEAR(rgba.blue, c.expected, 1e-9) << c.fraction;
    }
    EXPECT_EQ(blend(white, black, std::nan("")).resolve(ColorScheme::light),
              black.resolve(ColorScheme::light))
        << "no blend: the starting colour";
}

// The observer's target is 1.0. Storing any other value queues nothing, while each store of the
// target queues one call on the main queue, so two stores in a row give two calls.
TEST(AnimationCompletionObserver, RunsTheCompletionAsynchronouslyForEachStoreOfTheTarget) {
    int calls = 0;
    AnimationCompletionObserver<double> observer(1.0, [&] { ++calls; });
    observer.setAnimatableData(0.5);
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(calls, 0) << "not the target";
    observer.setAnimatableData(1.0);
    EXPECT_EQ(calls, 0) << "scheduled, not run at once";
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(calls, 1);
    observer.setAnimatableData(1.0);
    observer.setAnimatableData(1.0);
    ExecutorDriver::shared().runUntilIdle();
    EXPECT_EQ(calls, 3) << "once per store";
}

// A bar whose width changes with a one-second linear animation, or at once, observed for
// the arrival at its width.
struct Growing {
    double width;
    bool animated;
    int* completions;
    // The completion is tied to width. The animation modifier with the same value makes a width
    // change either run linearly over one second or jump when nullopt is given.
    View body(platform::ui::Context&) const {
        using platform::ui::Animation;
        return onAnimationCompleted(platform::ui::Rectangle().frame(width, 10), width,
                                    [c = completions] { ++*c; })
            .animation(animated ? std::optional(Animation::linear(1)) : std::nullopt, width);
    }
};

// How many pixels of the picture's middle row the bar covers.
int barWidth(const platform::render::Image& picture) {
    // Counts the middle-row pixels that are more than half opaque, so the soft edges of the bar
    // count only where they are mostly covered.
    int covered = 0;
    for (int x = 0; x < picture.pixelWidth(); ++x) {
        covered += picture.pixel(x, picture.pixelHeight() / 2).alpha > 127;
    }
    return covered;
}

// Traced: 500 ms into the one-second change from 20 to 80, the linear width is 20 + 60 × 0.5 = 50.
// A new target then starts a fresh one-second animation from there.
TEST(OnAnimationCompleted, RunsOnceWhenTheValueArrivesAtItsLastTarget) {
    using namespace std::chrono_literals;
    auto& driver = ExecutorDriver::shared();
    int completions = 0;
    platform::ui::ViewHost host(View(Growing{20, true, &completions}), platform::Size{100, 20});
    const auto change = [&](double width, bool animated) {
        host.setRootView(View(Growing{width, animated, &completions}));
        host.update();
    };
    host.update();
    driver.runUntilIdle();
    EXPECT_EQ(completions, 0) << "appearing is no arrival";
    change(80, true);
    driver.advance(500ms);
    EXPECT_NEAR(barWidth(host.renderImage()), 50, 1) << "halfway from 20 to 80";
    driver.runUntilIdle();
    EXPECT_EQ(completions, 0) << "a frame on the way is no arrival";
    change(60, true); // from 50, until 1.5 s
    // 990 ms after the redirect is 10 ms before that animation ends; the next 20 ms pass its end.
    driver.advance(990ms);
    EXPECT_EQ(completions, 0) << "redirected: the first target is never reached";
    driver.advance(20ms);
    EXPECT_EQ(completions, 1) << "arrived, with no drawing needed";
    EXPECT_EQ(barWidth(host.renderImage()), 60);
    driver.runUntilIdle();
    EXPECT_EQ(completions, 1) << "drawing at rest is no second arrival";
    // An unanimated change reaches its value at once, but the callback is still queued rather than
    // called directly.
    change(30, false);
    EXPECT_EQ(completions, 1) << "run on the main queue, not at once";
    driver.runUntilIdle();
    EXPECT_EQ(completions, 2) << "a change shown at once arrives at once";
}

// A struct with a body is laid out through that body, so the square's id and 12 by 8 frame appear
// in the host. A plain View passes through, keeping its implementation pointer.
TEST(AnyView, ErasesTheTypeOfAViewWithABody) {
    struct Square {
        View body(platform::ui::Context&) const {
            return platform::ui::Rectangle().frame(12, 8).id("square");
        }
    };
    platform::ui::ViewHost host(anyView(Square{}));
    EXPECT_EQ(host.frameOf("square")->size, (platform::Size{12, 8}));
    const View plain = platform::ui::Rectangle();
    EXPECT_EQ(anyView(plain).implPtr(), plain.implPtr()) << "a plain view stays itself";
}

// Each evaluation of Reader's body observes the wrapper and records its namespace. The expected
// list has one entry before setNamespace and one after, so the change must make the observing body
// run again.
TEST(NamespaceWrapper, ViewsThatObserveItFollowANewNamespace) {
    using platform::ui::NamespaceID;
    struct Reader {
        std::shared_ptr<NamespaceWrapper> wrapper;
        std::vector<NamespaceID>* seen;
        platform::ui::View body(platform::ui::Context& cx) const {
            seen->push_back(cx.observe(wrapper)->namespace_());
            return platform::ui::Rectangle().frame(1, 1);
        }
    };
    const NamespaceID first = NamespaceID::make();
    const NamespaceID second = NamespaceID::make();
    auto wrapper = std::make_shared<NamespaceWrapper>(first);
    std::vector<NamespaceID> seen;
    platform::ui::ViewHost host(Reader{wrapper, &seen});
    host.update();
    wrapper->setNamespace(second);
    EXPECT_EQ(wrapper->namespace_(), second);
    host.update();
    EXPECT_EQ(seen, (std::vector<NamespaceID>{first, second}));
}

} // namespace
} // namespace kelvara
