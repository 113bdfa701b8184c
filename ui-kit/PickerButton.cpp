/*
 * Picks black or white text for a picker button's hover fill from the fill's luminance.
 */
#include "ui-kit/PickerButton.hpp"

#include "platform/ui/ColorComponents.hpp"

namespace kelvara {

Color pickerHoverTextColor(const Color& hoverColor) {
    const auto c = platform::ui::deviceComponents(hoverColor);
    // A colour with no device components gets white.
    if (!c) {
        return Color::white();
    }
    // Weights are 0.299, 0.587 and 0.114; pure green gives 0.587, so black text.
    const double luminance = (299 * c->red + 587 * c->green + 114 * c->blue) / 1000;
    return luminance >= 0.5 ? Color::black() : Color::white();
}

} // namespace kelvara
