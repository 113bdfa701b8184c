/*
 * Tests text laid out by the shared TextEngine: a layout may be drawn again for another spec and
 * width only where laying those out afresh would give the same result, and a layout's size matches
 * what measure reports for the same spec and width. Layouts come from layOut and are reused
 * through drawsAs.
 */
#include "platform/render/TextEngine.hpp"

#include <gtest/gtest.h>

namespace platform::render {
namespace {

// One run in the 13-point system font; minimumScaleFactor defaults to 1, and the AllowedToShrink
// case passes 0.5.
TextSpec spec(const std::string& text, graphics::TextAlignment alignment,
              double minimumScaleFactor = 1) {
    TextSpec s;
    s.runs.push_back({text, {}, {}});
    s.font = graphics::Font::system(13);
    s.alignment = alignment;
    s.minimumScaleFactor = minimumScaleFactor;
    return s;
}

struct ReuseCase {
    const char* name;
    TextSpec laidOut;
    double layoutWidth;
    TextSpec drawn;
    double drawnWidthOverNatural; // added to the text's natural width
    // What drawsAs must answer for the drawn spec at the drawn width.
    bool reused;
};

class LaidOutTextReuse : public ::testing::TestWithParam<ReuseCase> {};

// Text laid out once (while measuring, or for an earlier frame) is drawn again only where a
// fresh layout would come out the same.
TEST_P(LaidOutTextReuse, OnlyWhereAFreshLayoutWouldBeTheSame) {
    const ReuseCase c = GetParam();
    auto& engine = TextEngine::shared();
    const auto text = engine.layOut(c.laidOut, c.layoutWidth);
    // For example, with the offset -3 the drawn width is 3 points below the natural width,
    // narrower than the laid-out lines.
    const double width = text->size().width + c.drawnWidthOverNatural;
    EXPECT_EQ(text->drawsAs(c.drawn, width), c.reused);
    EXPECT_TRUE(text->drawsAs(c.laidOut, c.layoutWidth)) << "its own width always";
}

using graphics::TextAlignment;
// Each case lays out at 300 and draws at the natural width plus its offset: leading text fits and
// is reused, while changed text, a centred alignment whose position depends on the width, a
// narrower width and permission to shrink each refuse reuse.
INSTANTIATE_TEST_SUITE_P(
    Render, LaidOutTextReuse,
    ::testing::Values(ReuseCase{"LeadingInItsNaturalWidth",
                                spec("Brightness", TextAlignment::leading), 300,
                                spec("Brightness", TextAlignment::leading), 0, true},
                      ReuseCase{"OtherText", spec("Brightness", TextAlignment::leading), 300,
                                spec("Brightnest", TextAlignment::leading), 0, false},
                      ReuseCase{"CentredInAnotherWidth", spec("Brightness", TextAlignment::center),
                                300, spec("Brightness", TextAlignment::center), 0, false},
                      ReuseCase{"NarrowerThanItsLines", spec("Brightness", TextAlignment::leading),
                                300, spec("Brightness", TextAlignment::leading), -3, false},
                      ReuseCase{"AllowedToShrink", spec("Brightness", TextAlignment::leading, 0.5),
                                300, spec("Brightness", TextAlignment::leading, 0.5), 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaidOutText, MeasuresAsTheEngineDoes) {
    auto& engine = TextEngine::shared();
    const TextSpec s = spec("A longer line that has to wrap", TextAlignment::leading);
    // Sizes are compared with EXPECT_EQ, exactly, so measure and layOut must reach the same
    // numbers at widths both below and above the line's natural width.
    for (double width : {40.0, 80.0, 500.0}) {
        const auto measured = engine.measure(s, width);
        const auto laidOut = engine.layOut(s, width)->size();
        EXPECT_EQ(laidOut.width, measured.width) << width;
        EXPECT_EQ(laidOut.height, measured.height) << width;
    }
}

} // namespace
} // namespace platform::render
