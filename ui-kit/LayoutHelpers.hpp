#pragma once

#include "platform/ui/Shape.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/View.hpp"

namespace kelvara {

using platform::ui::Alignment;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::FontWeight;
using platform::ui::Text;
using platform::ui::View;

// System fonts of a design, at a size and a weight: as a font, or on a text as the text's own
// font (so other text modifiers still chain).
struct DesignedSystemFont {
    platform::ui::FontDesign design;

    Font operator()(double size, FontWeight weight = FontWeight::regular) const {
        return Font::system(size, weight, design);
    }
    Text operator()(const Text& text, double size, FontWeight weight = FontWeight::regular) const {
        return text.font((*this)(size, weight));
    }
};
inline constexpr DesignedSystemFont monoSystem{platform::ui::FontDesign::monospaced};
inline constexpr DesignedSystemFont roundedSystem{platform::ui::FontDesign::rounded};
inline constexpr DesignedSystemFont serifSystem{platform::ui::FontDesign::serif};

// System fonts of a weight, at a size, likewise.
struct WeightedSystemFont {
    FontWeight weight;

    Font operator()(double size) const { return Font::system(size, weight); }
    Text operator()(const Text& text, double size) const { return text.font((*this)(size)); }
};
inline constexpr WeightedSystemFont ultraLightSystem{FontWeight::ultraLight};
inline constexpr WeightedSystemFont lightSystem{FontWeight::light};
inline constexpr WeightedSystemFont thinSystem{FontWeight::thin};
inline constexpr WeightedSystemFont regularSystem{FontWeight::regular};
inline constexpr WeightedSystemFont mediumSystem{FontWeight::medium};
inline constexpr WeightedSystemFont semiboldSystem{FontWeight::semibold};
inline constexpr WeightedSystemFont boldSystem{FontWeight::bold};
inline constexpr WeightedSystemFont heavySystem{FontWeight::heavy};
inline constexpr WeightedSystemFont blackSystem{FontWeight::black};

// Flexible frames that take all the width, height or both that the view is offered.
View fillWidth(const View& view, Alignment alignment = Alignment::center());
View fillHeight(const View& view, Alignment alignment = Alignment::center());
View fillFrame(const View& view, Alignment alignment = Alignment::center());

// A continuous rounded rectangle filled with a colour, or outlined with it (line width 1).
View roundedRectangleFill(double radius, const Color& fill);
View roundedRectangleStroke(double radius, const Color& stroke);

} // namespace kelvara
