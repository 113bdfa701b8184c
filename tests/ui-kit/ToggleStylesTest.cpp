/*
 * Tests the two toggle styles: which symbol each picks for off and on, that a click flips the
 * bound value, what colour the symbol renders in, that disabled toggles ignore clicks, and how
 * wide the detail style's click area is. The Fixture binds a Toggle to its own `on` field and
 * hosts it in a ViewHost. `make` reads `disabled` only when it is called, so any change to the
 * fixture's fields takes effect through `refresh`, which rebuilds the root view and updates the
 * host.
 */
#include "ui-kit/ToggleStyles.hpp"

#include "platform/render/Image.hpp"
#include "platform/ui/UI.hpp"
#include "tests/platform/ui/Printers.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using platform::ui::ViewHost;
namespace ui = platform::ui;

// A toggle with a large symbol and no label text, bound to `on`.
struct Fixture {
    bool on = false;
    bool disabled = false;
    std::shared_ptr<const ui::ToggleStyle> style;
    std::unique_ptr<ViewHost> host;

    // The host is first built with `disabled` still false; a test that wants a disabled toggle
    // sets the field and calls `refresh`.
    explicit Fixture(std::shared_ptr<const ui::ToggleStyle> s) : style(std::move(s)) {
        host = std::make_unique<ViewHost>(make());
        host->update();
    }
    View make() {
        return ui::Toggle(Binding(), View())
            .toggleStyle(style)
            .font(ui::Font::system(40))
            .disabled(disabled);
    }
    // The closures capture `this`, so the binding reads and writes this Fixture's `on` field
    // directly.
    ui::Binding<bool> Binding() {
        return ui::Binding<bool>([this] { return on; }, [this](const bool& v) { on = v; });
    }
    void refresh() {
        host->setRootView(make());
        host->update();
    }
    // With no label, the symbol sits at the leading edge, so the point half the height in from the
    // left and down is inside it. The refresh afterwards rebuilds the view so it shows the new
    // value.
    void click() {
        const auto size = host->fittingSize();
        host->mouseDown({size.height / 2, size.height / 2});
        host->mouseUp({size.height / 2, size.height / 2});
        refresh();
    }
    // The symbol's top middle, inside a ring's stroke but on a filled badge.
    platform::render::Pixel inside() {
        // Halfway across the leading square and a quarter of the way down: a height of 40 samples
        // the point (20, 10).
        const double h = host->fittingSize().height;
        return host->renderImage().pixelAt({h * 0.5, h * 0.25});
    }
};

TEST(CheckboxToggleStyle, SymbolsFollowTheValueForBothShapes) {
    using Style = CheckboxToggleStyle::Style;
    struct Case {
        Style style;
        const char* off;
        const char* on;
    };
    // Each shape pairs an outline symbol for off with a filled checkmark symbol of the same shape
    // for on.
    for (const auto& c : {Case{Style::circle, "circle", "checkmark.circle.fill"},
                          Case{Style::square, "square", "checkmark.square.fill"}}) {
        const CheckboxToggleStyle style(c.style);
        EXPECT_EQ(style.symbolName(false), c.off);
        EXPECT_EQ(style.symbolName(true), c.on);
    }
    EXPECT_EQ(CheckboxToggleStyle::rawValue(Style::circle), "circle");
}

// Rendering in blue makes the filled badge an opaque blue pixel. The second click checks that the
// value flips back rather than staying on.
TEST(CheckboxToggleStyle, AClickFlipsTheValueOnceAndTheFilledBadgeShows) {
    Fixture f(std::make_shared<CheckboxToggleStyle>(CheckboxToggleStyle::Style::circle,
                                                    ui::ImageScale::large, Color::rgb(0, 0, 1)));
    // With the open outline nothing is drawn at the sample point, so its alpha is zero.
    EXPECT_EQ(f.inside().alpha, 0) << "off: an open circle";
    f.click();
    EXPECT_TRUE(f.on);
    EXPECT_EQ(f.inside(), (platform::render::Pixel{0, 0, 255, 255})) << "on: a filled badge";
    f.click();
    EXPECT_FALSE(f.on);
}

TEST(CheckboxToggleStyle, WithoutAColourTheSymbolTakesTheDefaultForeground) {
    Fixture f(std::make_shared<CheckboxToggleStyle>(CheckboxToggleStyle::Style::square));
    // The binding reads `on` live, but the image only changes after the view is rebuilt, so
    // `refresh` must follow the write.
    f.on = true;
    f.refresh();
    // With no colour given, the badge is black at alpha 217 of 255.
    EXPECT_EQ(f.inside(), (platform::render::Pixel{0, 0, 0, 217})) << "the label colour";
}

TEST(ToggleStyles, ADisabledToggleIgnoresClicks) {
    // Both styles are default-constructed and checked through the same fixture path.
    for (std::shared_ptr<const ui::ToggleStyle> style :
         {std::shared_ptr<const ui::ToggleStyle>(std::make_shared<CheckboxToggleStyle>()),
          std::shared_ptr<const ui::ToggleStyle>(std::make_shared<DetailToggleStyle>())}) {
        Fixture f(style);
        f.disabled = true;
        f.refresh();
        f.click();
        EXPECT_FALSE(f.on);
    }
}

// The `empty` shape adds no shape word to the name, while `circle` and `square` insert theirs
// before `.fill`.
TEST(DetailToggleStyle, ArrowsPointUpWhenOnAndDownWhenOff) {
    using Style = DetailToggleStyle::Style;
    struct Case {
        Style style;
        const char* off;
        const char* on;
    };
    for (const auto& c :
         {Case{Style::empty, "arrowtriangle.down.fill", "arrowtriangle.up.fill"},
          Case{Style::circle, "arrowtriangle.down.circle.fill", "arrowtriangle.up.circle.fill"},
          Case{Style::square, "arrowtriangle.down.square.fill", "arrowtriangle.up.square.fill"}}) {
        const DetailToggleStyle style(c.style);
        EXPECT_EQ(style.symbolName(false), c.off);
        EXPECT_EQ(style.symbolName(true), c.on);
    }
}

// A bare `on` binding is used instead of the Fixture because the toggle needs a text label to have
// a gap.
TEST(DetailToggleStyle, TheWholeRectangleTakesTheClick) {
    bool on = false;
    ViewHost host(
        ui::Toggle(ui::Binding<bool>([&] { return on; }, [&](const bool& v) { on = v; }),
                   ui::Text("Details"))
            .toggleStyle(std::make_shared<DetailToggleStyle>(DetailToggleStyle::Style::empty)));
    // In the 3-point gap between the arrow and the label.
    const double arrowWidth =
        ViewHost(ui::Image::system("arrowtriangle.down.fill")).fittingSize().width;
    // Half of the hosted toggle's height, so the click lands on the vertical centre line.
    const double y = host.fittingSize().height / 2;
    // The arrow's width comes from hosting the same symbol on its own, so adding 1.5 lands in the
    // middle of the 3-point gap, on neither the arrow nor the text.
    host.mouseDown({arrowWidth + 1.5, y});
    host.mouseUp({arrowWidth + 1.5, y});
    EXPECT_TRUE(on);
}

} // namespace
} // namespace kelvara
