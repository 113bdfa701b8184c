/*
 * Thin helpers over frame and RoundedRectangle. An infinite maximum makes the frame take all the
 * space offered, and the alignment places the view within that space.
 */
#include "ui-kit/LayoutHelpers.hpp"

namespace kelvara {

namespace ui = platform::ui;

View fillWidth(const View& view, Alignment alignment) {
    return view.frame({.maxWidth = ui::infinity, .alignment = alignment});
}
View fillHeight(const View& view, Alignment alignment) {
    return view.frame({.maxHeight = ui::infinity, .alignment = alignment});
}
View fillFrame(const View& view, Alignment alignment) {
    return view.frame(
        {.maxWidth = ui::infinity, .maxHeight = ui::infinity, .alignment = alignment});
}

View roundedRectangleFill(double radius, const Color& fill) {
    return ui::RoundedRectangle(radius, ui::CornerStyle::continuous).fill(fill);
}
View roundedRectangleStroke(double radius, const Color& stroke) {
    // The outline is drawn on the shape's edge with a line width of 1.
    return ui::RoundedRectangle(radius, ui::CornerStyle::continuous).stroke(stroke, 1);
}

} // namespace kelvara
