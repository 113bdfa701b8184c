#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/ui/UI.hpp"
#include "ui-kit/AnimationCompletionObserver.hpp"
#include "ui-kit/Blend.hpp"
#include "ui-kit/EdgeBorder.hpp"
#include "ui-kit/HighlightedText.hpp"
#include "ui-kit/NamespaceWrapper.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace kelvara {
namespace {

using platform::runtime::ExecutorDriver;
using platform::ui::ColorScheme;

// The text as runs of (characters, highlighted), empty runs dropped and neighbouring plain
// runs joined.
using Runs = std::vector<std::pair<std::string, bool>>;
Runs runsOf(const HighlightedText& text) {
    Runs runs;
    const auto styled = text.styled();
    for (const auto& piece : styled.pieces()) {
        if (piece.text.empty()) {
            continue;
        }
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
        EXPECT_EQ(HighlightedText({c.text, c.indices, Color::red()}).styled().string(), c.text);
    }
}

TEST(HighlightedText, HighlightsInTheGivenColour) {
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
