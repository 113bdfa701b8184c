/*
 * Pads a view and puts a filled, shadowed rounded rectangle behind it, drawn through a private
 * view whose body runs on each update. Each of the three roundBG helpers turns its options into a
 * RoundBG, with the fill chosen by fillOf and the paddings taken from its arguments, then calls
 * apply. The body reads the values through per-view state, works out the paddings, and sets the
 * shadow strength from the colour scheme.
 */
#include "ui-kit/RoundBG.hpp"

#include "platform/ui/Shape.hpp"

namespace kelvara {

namespace ui = platform::ui;

namespace {

// Reads the colour scheme of the place where the modified view sits. All but the fill is view
// state: a modifier made anew with other values keeps the look it first appeared with.
struct RoundBGView {
    RoundBG modifier;
    View content;

    View body(ui::Context& context) const {
        RoundBG kept = modifier;
        // Each state cell is seeded from the modifier on first appearance only, so later values
        // passed for these fields have no effect.
        kept.radius = context.state(modifier.radius).get();
        kept.verticalPadding = context.state(modifier.verticalPadding).get();
        kept.horizontalPadding = context.state(modifier.horizontalPadding).get();
        kept.shadowSize = context.state(modifier.shadowSize).get();
        kept.noFG = context.state(modifier.noFG).get();
        // With radius 8 and no paddings, this gives vertical 4 and horizontal 8.8.
        const double v = kept.effectiveVerticalPadding();
        const double h = kept.effectiveHorizontalPadding();
        // A dark scheme gets a shadow three times as strong as a light one: 0.75 against 0.25.
        const double shadowOpacity = context.colorScheme() == ui::ColorScheme::dark ? 0.75 : 0.25;
        // Padding comes before the background, so the rectangle covers the content and its
        // padding. The shadow gets shadowSize, then the offsets 0 and shadowSize × 0.5, so a size
        // of 4 gives offsets 0 and 2.
        View out = content.padding(ui::Edge::horizontal, h)
                       .padding(ui::Edge::vertical, v)
                       .background(ui::RoundedRectangle(kept.radius, ui::CornerStyle::continuous)
                                       .fill(kept.color.get())
                                       .shadow(Color::black().opacity(shadowOpacity),
                                               kept.shadowSize, 0, kept.shadowSize * 0.5));
        return kept.noFG ? out : out.foregroundColor(Color::primary());
    }
};

// A supplied binding wins over the plain colour, which is otherwise wrapped as a constant binding.
Binding<Color> fillOf(const RoundBGOptions& o) {
    return o.colorBinding.value_or(Binding<Color>::constant(o.color));
}

} // namespace

View RoundBG::apply(const View& content) const {
    return View(RoundBGView{*this, content});
}

View roundBG(const View& view, const RoundBGOptions& o) {
    return RoundBG{o.radius, std::nullopt, std::nullopt, fillOf(o), o.shadowSize, o.noFG}.apply(
        view);
}

View roundBG(const View& view, double padding, const RoundBGOptions& o) {
    // One padding sets the vertical padding as given and the horizontal at 2.2 times it, so 10
    // gives 22.
    return RoundBG{o.radius, padding, padding * 2.2, fillOf(o), o.shadowSize, o.noFG}.apply(view);
}

View roundBG(const View& view, double verticalPadding, double horizontalPadding,
             const RoundBGOptions& o) {
    return RoundBG{o.radius, verticalPadding, horizontalPadding, fillOf(o), o.shadowSize, o.noFG}
        .apply(view);
}

} // namespace kelvara
