#pragma once

#include "platform/ui/Shape.hpp"
#include "platform/ui/View.hpp"

namespace kelvara {

using platform::ui::Alignment;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::FontWeight;
using platform::ui::View;

// System fonts of a design or a weight.
Font monoSystem(double size, FontWeight weight = FontWeight::regular);
Font roundedSystem(double size, FontWeight weight = FontWeight::regular);
Font serifSystem(double size, FontWeight weight = FontWeight::regular);
Font ultraLightSystem(double size);
Font lightSystem(double size);
Font thinSystem(double size);
Font regularSystem(double size);
Font mediumSystem(double size);
Font semiboldSystem(double size);
Font boldSystem(double size);
Font heavySystem(double size);
Font blackSystem(double size);

// Flexible frames that take all the width, height or both that the view is offered.
View fillWidth(const View& view, Alignment alignment = Alignment::center());
View fillHeight(const View& view, Alignment alignment = Alignment::center());
View fillFrame(const View& view, Alignment alignment = Alignment::center());

// A continuous rounded rectangle filled with a colour, or outlined with it (line width 1).
View roundedRectangleFill(double radius, const Color& fill);
View roundedRectangleStroke(double radius, const Color& stroke);

} // namespace kelvara
