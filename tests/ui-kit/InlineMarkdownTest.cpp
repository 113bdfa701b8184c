/*
 * Tests markdownText, which turns a markdown string into an optional ui::Text. runsOf reduces the
 * Text's pieces to StyledRun values that keep each non-empty piece's characters and its italic,
 * bold, monospaced and colour flags, so cases compare as plain structs and print readably on
 * failure. The cases cover inline emphasis, code spans, links, character references, block markers
 * that leave only their text, and link targets kept out of the shown string.
 */
#include "ui-kit/InlineMarkdown.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {
namespace {

namespace ui = platform::ui;

// What a test compares of one run: its characters and the styles it sets.
struct StyledRun {
    std::string text;
    bool italic = false;
    bool bold = false;
    bool code = false;
    bool link = false;
    bool operator==(const StyledRun&) const = default;
};

// Lets gtest print a StyledRun in failure messages, naming only the styles that are set.
std::ostream& operator<<(std::ostream& out, const StyledRun& r) {
    return out << '"' << r.text << '"' << (r.italic ? " italic" : "") << (r.bold ? " bold" : "")
               << (r.code ? " code" : "") << (r.link ? " link" : "");
}

std::vector<StyledRun> runsOf(const ui::Text& text) {
    std::vector<StyledRun> runs;
    for (const auto& p : text.pieces()) {
        // Empty pieces are dropped, so a split that leaves a zero-length piece does not change the
        // compared runs.
        if (p.text.empty()) {
            continue;
        }
        // A piece with any colour counts as a link; an unset italic counts as false, and bold and
        // code need exactly the bold weight and the monospaced design.
        runs.push_back({p.text, p.italic.value_or(false), p.weight == ui::FontWeight::bold,
                        p.design == ui::FontDesign::monospaced, p.color.has_value()});
    }
    return runs;
}

TEST(InlineMarkdown, StylesTheInlineSpans) {
    struct Case {
        std::string markdown;
        std::vector<StyledRun> expected;
    };
    // Fields left out of a StyledRun stay false, so {"soft", true} is italic and nothing else.
    const std::vector<Case> cases = {
        {"plain words", {{"plain words"}}},
        {"a *soft* word", {{"a "}, {"soft", true}, {" word"}}},
        {"a _soft_ word", {{"a "}, {"soft", true}, {" word"}}},
        {"**Loud**", {{"Loud", false, true}}},
        {"***both***", {{"both", true, true}}},
        {"run `make` now", {{"run "}, {"make", false, false, true}, {" now"}}},
        {"see [the site](https://example.org)",
         {{"see "}, {"the site", false, false, false, true}}},
        {"**[bold link](x)**", {{"bold link", false, true, false, true}}},
        {"a&amp;b &#65;", {{"a"}, {"&"}, {"b "}, {"A"}}},
        {"&#xD800;&#0;", {{"\uFFFD"}, {"\uFFFD"}}},
        {"2 * 3 * 4", {{"2 * 3 * 4"}}},
    };
    for (const auto& c : cases) {
        const auto text = markdownText(c.markdown);
        ASSERT_TRUE(text.has_value()) << c.markdown;
        EXPECT_EQ(runsOf(*text), c.expected) << c.markdown;
    }
}

TEST(InlineMarkdown, BlockMarkersGiveNoCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"- an item", "an item"},
        {"> quoted", "quoted"},
        {"## Small heading", "Small heading"},
        {"", ""},
    };
    // The empty markdown must still give a value, with empty text.
    for (const auto& [markdown, shown] : cases) {
        const auto text = markdownText(markdown);
        ASSERT_TRUE(text.has_value()) << markdown;
        EXPECT_EQ(text->string(), shown) << markdown;
    }
}

TEST(InlineMarkdown, LinksStayInertText) {
    const auto text = markdownText("[open](file:///etc/passwd) <https://example.org>");
    ASSERT_TRUE(text.has_value());
    // The targets never reach the shown text; only the labels do.
    EXPECT_EQ(text->string(), "open https://example.org");
}

} // namespace
} // namespace kelvara
