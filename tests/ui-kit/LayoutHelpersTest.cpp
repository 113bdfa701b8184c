/*
 * Tests the font and frame shortcuts from LayoutHelpers. Each font shortcut has two forms: one
 * returns a Font, and the other applies the font to a Text and returns a Text. Both forms are
 * checked against the same expected Font. The frame shortcuts are hosted in a 300 x 200 Host, and
 * the test measures how much of the offered space the frame takes and where the content sits
 * within it.
 */
#include "ui-kit/LayoutHelpers.hpp"

#include "tests/ui-kit/HostFixture.hpp"

#include <functional>
#include <string>

namespace kelvara::testing {
namespace {

namespace ui = platform::ui;
using ui::FontDesign;
using ui::FontWeight;

TEST(FontShortcuts, EachGivesItsDesignAndWeightAsAFontAndOnAText) {
    const Text t("Aa");
    struct Case {
        const char* name;
        Font font;
        Text text;
        Font expected;
    };
    // Weight-only shortcuts leave the design at its default, so their expected Font gives only a
    // size and a weight.
    const Case cases[] = {
        {"mono",
         monoSystem(11, FontWeight::semibold),
         monoSystem(t, 11, FontWeight::semibold),
         {11, FontWeight::semibold, FontDesign::monospaced}},
        {"rounded",
         roundedSystem(9, FontWeight::medium),
         roundedSystem(t, 9, FontWeight::medium),
         {9, FontWeight::medium, FontDesign::rounded}},
        {"serif",
         serifSystem(20, FontWeight::bold),
         serifSystem(t, 20, FontWeight::bold),
         {20, FontWeight::bold, FontDesign::serif}},
        {"ultraLight", ultraLightSystem(12), ultraLightSystem(t, 12), {12, FontWeight::ultraLight}},
        {"light", lightSystem(13), lightSystem(t, 13), {13, FontWeight::light}},
        {"thin", thinSystem(14), thinSystem(t, 14), {14, FontWeight::thin}},
        {"regular", regularSystem(15), regularSystem(t, 15), {15, FontWeight::regular}},
        {"medium", mediumSystem(16), mediumSystem(t, 16), {16, FontWeight::medium}},
        {"semibold", semiboldSystem(17), semiboldSystem(t, 17), {17, FontWeight::semibold}},
        {"bold", boldSystem(18), boldSystem(t, 18), {18, FontWeight::bold}},
        {"heavy", heavySystem(19), heavySystem(t, 19), {19, FontWeight::heavy}},
        {"black", blackSystem(21), blackSystem(t, 21), {21, FontWeight::black}},
    };
    // The Text form must stay a single piece carrying the expected font and must keep its string
    // unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(c.font, c.expected) << c.name;
        ASSERT_EQ(c.text.pieces().size(), 1u) << c.name;
        EXPECT_EQ(c.text.pieces()[0].font, c.expected) << c.name;
        EXPECT_EQ(c.text.string(), "Aa") << c.name;
    }
}

TEST(FontShortcuts, OnATextTheyChainWithOtherTextModifiersAndWinOverTheSurroundingFont) {
    // Italic and colour applied after the shortcut land on the same single piece as its font.
    const Text styled = heavySystem(Text("W"), 30).italic().foregroundColor(Color::red());
    ASSERT_EQ(styled.pieces().size(), 1u);
    EXPECT_EQ(styled.pieces()[0].font, (Font{30, FontWeight::heavy}));
    EXPECT_EQ(styled.pieces()[0].italic, true);
    EXPECT_EQ(styled.pieces()[0].color, Color::red());
    // The view-level font of size 8 surrounds a text that already carries size 30; equal sizes
    // with a directly styled text show that the piece's own font wins.
    Host shortcut(View(heavySystem(Text("W"), 30)).font(Font::system(8)).id("w"));
    Host direct(Text("W").font(Font{30, FontWeight::heavy}).id("w"));
    EXPECT_EQ(shortcut.frame("w").size, direct.frame("w").size);
}

TEST(FrameShortcuts, TakeTheOfferedSpaceAndPlaceTheContentByTheAlignment) {
    // A 300 x 200 host offers all of itself; the text is far smaller. Where the text sits is
    // given as the fraction of the room left beside it (0 leading or top, 1 trailing or
    // bottom).
    struct Case {
        const char* name;
        std::function<View(const View&)> fill;
        double width;  // of the frame; 0: the text's own
        double height; // likewise
        double x;
        double y;
    };
    using A = ui::Alignment;
    const Case cases[] = {
        {"fillWidth leading", [](const View& v) { return fillWidth(v, A::leading()); }, 300, 0, 0,
         0},
        {"fillWidth trailing", [](const View& v) { return fillWidth(v, A::trailing()); }, 300, 0, 1,
         0},
        {"fillHeight bottom", [](const View& v) { return fillHeight(v, A::bottom()); }, 0, 200, 0,
         1},
        {"fillFrame top leading", [](const View& v) { return fillFrame(v, A::topLeading()); }, 300,
         200, 0, 0},
        {"fillFrame centre", [](const View& v) { return fillFrame(v); }, 300, 200, 0.5, 0.5},
    };
    // The fraction scales the room left beside the text; for example, "fillWidth trailing" puts
    // the text's leading edge at (300 minus the text width) times 1 from the frame's edge.
    for (const Case& c : cases) {
        Host host(c.fill(ui::Text("Hi").id("text")).id("frame"), {300, 200});
        const auto frame = host.frame("frame");
        const auto text = host.frame("text");
        // A width of 0 in a case means the frame hugs the text on that axis instead of filling it.
        EXPECT_NEAR(frame.width(), c.width > 0 ? c.width : text.width(), 0.01) << c.name;
        EXPECT_NEAR(frame.height(), c.height > 0 ? c.height : text.height(), 0.01) << c.name;
        EXPECT_NEAR(text.minX() - frame.minX(), (frame.width() - text.width()) * c.x, 0.01)
            << c.name;
        EXPECT_NEAR(text.minY() - frame.minY(), (frame.height() - text.height()) * c.y, 0.01)
            << c.name;
    }
}

} // namespace
} // namespace kelvara::testing
