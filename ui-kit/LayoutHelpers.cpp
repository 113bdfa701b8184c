#include "ui-kit/LayoutHelpers.hpp"

namespace kelvara {

namespace ui = platform::ui;
using ui::FontDesign;

Font monoSystem(double size, FontWeight weight) {
    return Font::system(size, weight, FontDesign::monospaced);
}
Font roundedSystem(double size, FontWeight weight) {
    return Font::system(size, weight, FontDesign::rounded);
}
Font serifSystem(double size, FontWeight weight) {
    return Font::system(size, weight, FontDesign::serif);
}
Font ultraLightSystem(double size) {
    return Font::system(size, FontWeight::ultraLight);
}
Font lightSystem(double size) {
    return Font::system(size, FontWeight::light);
}
Font thinSystem(double size) {
    return Font::system(size, FontWeight::thin);
}
Font regularSystem(double size) {
    return Font::system(size, FontWeight::regular);
}
Font mediumSystem(double size) {
    return Font::system(size, FontWeight::medium);
}
Font semiboldSystem(double size) {
    return Font::system(size, FontWeight::semibold);
}
Font boldSystem(double size) {
    return Font::system(size, FontWeight::bold);
}
Font heavySystem(double size) {
    return Font::system(size, FontWeight::heavy);
}
Font blackSystem(double size) {
    return Font::system(size, FontWeight::black);
}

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
    return ui::RoundedRectangle(radius, ui::CornerStyle::continuous).stroke(stroke, 1);
}

} // namespace kelvara
