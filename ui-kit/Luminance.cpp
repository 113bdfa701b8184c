/*
 * Decides light versus dark from weighted device components. A colour counts as light from a
 * luminance of 0.4.
 */
#include "ui-kit/Luminance.hpp"

#include "platform/ui/ColorComponents.hpp"

namespace kelvara {

bool isLight(const Color& color) {
    const auto components = platform::ui::deviceComponents(color);
    if (!components) {
        return false;
    }
    // Pure red (1, 0, 0) gives 0.299, which is dark; white gives 1, which is light; mid grey at
    // 0.5 is light.
    const double luminance =
        (299 * components->red + 587 * components->green + 114 * components->blue) / 1000;
    return luminance >= 0.4; // false for NaN as well
}

Color textColor(const Color& color) {
    return isLight(color) ? Color::black() : Color::white();
}

} // namespace kelvara
