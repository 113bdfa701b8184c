#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {
namespace {

View box(double w, double h, const std::string& id) {
    return Rectangle().fill(Color::black()).frame(w, h).id(id);
}

View heading(const std::string& title) {
    return Text(title).font(Font::title().withWeight(FontWeight::heavy)).lineLimit(1);
}

struct SharingCase {
    const char* name;
    View stack;
    // The host's size; none for the stack's own ideal size.
    std::optional<Size> hostSize;
    std::vector<std::pair<std::string, Rect>> frames;
};

// Rows and columns of fixed, flexible, text and spacer children, with frames worked out
// from the texts' own sizes: the least flexible child is offered a share first, every
// child keeps its minimum, and spacers take only what the others leave.
TEST(StackSharing, TableOfRowsAndColumns) {
    const Size cancel = ViewHost(Text("Cancel")).fittingSize();
    const Size apply = ViewHost(Text("Apply")).fittingSize();
    const Size twoLines = ViewHost(Text("Cancel\nApply")).fittingSize();
    const Size adapted = ViewHost(Text("Adapted to the built-in display")).fittingSize();
    const Size brightness = ViewHost(heading("Brightness")).fittingSize();
    const Size dimmed = ViewHost(Text("Dimmed")).fittingSize();
    const double h = cancel.height;
    ASSERT_LT(apply.width, cancel.width);
    ASSERT_GT(ViewHost(Text("Cancel Apply")).fittingSize().width, cancel.width + 5);

    const std::vector<SharingCase> cases = {
        {"a row of two texts and a spacer keeps both texts whole",
         HStack({Text("Cancel").id("c"), Spacer().id("s"), Text("Apply").id("a")}),
         Size{110, h},
         {{"c", Rect::make(0, 0, cancel.width, h)},
          {"s", Rect::make(cancel.width, h / 2, 110 - cancel.width - apply.width, 0)},
          {"a", Rect::make(110 - apply.width, 0, apply.width, h)}}},
        {"a spacer takes only what is left above its minimum",
         HStack({.spacing = 0}, {box(30, 10, "f"), Spacer(20).id("s"), Rectangle().id("r")}),
         Size{100, 10},
         {{"f", Rect::make(0, 0, 30, 10)},
          {"s", Rect::make(30, 5, 20, 0)},
          {"r", Rect::make(50, 0, 50, 10)}}},
        {"spacers share what the others leave equally",
         HStack({box(10, 10, "a"), Spacer(), box(10, 10, "b"), Spacer(), box(10, 10, "c")}),
         Size{100, 10},
         {{"a", Rect::make(0, 0, 10, 10)},
          {"b", Rect::make(45, 0, 10, 10)},
          {"c", Rect::make(90, 0, 10, 10)}}},
        {"every child keeps its minimum before any takes more",
         HStack({.spacing = 0}, {Rectangle().frame({.minWidth = 10, .maxWidth = 40}).id("x"),
                                 Rectangle().frame({.minWidth = 50, .maxWidth = 100}).id("y")}),
         Size{70, 10},
         {{"x", Rect::make(0, 0, 15, 10)}, {"y", Rect::make(15, 0, 55, 10)}}},
        {"a row exactly as long as its texts wraps neither",
         HStack({Text("Adapted to the built-in display").id("a"), Text("Cancel").id("c")}),
         Size{adapted.width + 8 + cancel.width, h},
         {{"a", Rect::make(0, 0, adapted.width, h)},
          {"c", Rect::make(adapted.width + 8, 0, cancel.width, h)}}},
        {"a row short of room wraps only the more flexible text",
         HStack({Text("Apply").id("a"), Text("Cancel Apply").id("w")})
             .frame(
                 {.width = apply.width + 8 + cancel.width + 5, .alignment = Alignment::leading()}),
         std::nullopt,
         {{"a", Rect::make(0, (twoLines.height - h) / 2, apply.width, h)},
          {"w", Rect::make(apply.width + 8, 0, twoLines.width, twoLines.height)}}},
        {"a fixed box, a text and a shape: the shape takes the rest",
         HStack({box(20, 10, "f"), Text("Apply").id("t"), Rectangle().id("r")}),
         Size{150, 20},
         {{"f", Rect::make(0, 5, 20, 10)},
          {"t", Rect::make(28, (20 - h) / 2, apply.width, h)},
          {"r", Rect::make(36 + apply.width, 0, 114 - apply.width, 20)}}},
        {"a column's spacer takes what the text and box leave",
         VStack({Text("Cancel").id("t"), Spacer().id("s"), box(10, 10, "b")})
             .frame(cancel.width, 100),
         std::nullopt,
         {{"t", Rect::make(0, 0, cancel.width, h)},
          {"s", Rect::make(cancel.width / 2, h, 0, 90 - h)},
          {"b", Rect::make((cancel.width - 10) / 2, 90, 10, 10)}}},
        {"a heading scaled to fit keeps its width in a column that holds it",
         VStack({.alignment = HorizontalAlignment::leading, .spacing = 0},
                {heading("Brightness").aspectRatio(std::nullopt, false).id("h"),
                 Text("Dimmed").id("t")}),
         std::nullopt,
         {{"h", Rect::make(0, 0, brightness.width, brightness.height)},
          {"t", Rect::make(0, brightness.height, dimmed.width, dimmed.height)}}},
    };
    for (const auto& c : cases) {
        ViewHost host(c.stack, c.hostSize);
        for (const auto& [id, rect] : c.frames) {
            const auto frame = host.frameOf(id);
            ASSERT_TRUE(frame.has_value()) << c.name << ": " << id;
            EXPECT_NEAR(frame->minX(), rect.minX(), 1e-9) << c.name << ": " << id;
            EXPECT_NEAR(frame->minY(), rect.minY(), 1e-9) << c.name << ": " << id;
            EXPECT_NEAR(frame->width(), rect.width(), 1e-9) << c.name << ": " << id;
            EXPECT_NEAR(frame->height(), rect.height(), 1e-9) << c.name << ": " << id;
        }
    }
}

} // namespace
} // namespace platform::ui
