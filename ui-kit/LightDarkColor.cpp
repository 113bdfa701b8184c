/*
 * Builds appearance-dependent colours on Color::dynamic. The closure checks the appearance name
 * against a fixed list of four dark names and picks one of the two captured colours each time the
 * colour is drawn.
 */
#include "ui-kit/LightDarkColor.hpp"

#include <array>

namespace kelvara {

namespace {

using platform::ui::AppearanceName::darkAqua;
using platform::ui::AppearanceName::highContrastDarkAqua;
using platform::ui::AppearanceName::highContrastVibrantDark;
using platform::ui::AppearanceName::vibrantDark;

} // namespace

bool drawsDarkVariant(std::string_view name) {
    // An unknown or empty name matches none of these entries and draws the light colour.
    static constexpr std::array kDark{darkAqua, vibrantDark, highContrastDarkAqua,
                                      highContrastVibrantDark};
    for (auto dark : kDark) {
        if (name == dark) {
            return true;
        }
    }
    return false;
}

Color lightDarkColor(const platform::appkit::Color& light, const platform::appkit::Color& dark) {
    return Color::dynamic([light, dark](std::string_view name) {
        const auto& c = drawsDarkVariant(name) ? dark : light;
        // Platform colours are read as fixed components, so the chosen one does not change with
        // the appearance again.
        return platform::ui::RGBA{c.red, c.green, c.blue, c.alpha};
    });
}

Color lightDarkColor(const Color& light, const Color& dark) {
    return Color::dynamic([light, dark](std::string_view name) {
        // Resolving in the same name lets a nested dynamic colour choose its own variant.
        return (drawsDarkVariant(name) ? dark : light).resolve(name);
    });
}

} // namespace kelvara
