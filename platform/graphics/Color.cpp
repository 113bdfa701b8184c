/*
 * Builds view colours either as fixed components or as a shared provider function called with an
 * appearance name, and resolves both by scaling the resulting alpha by the colour's opacity.
 * Derived colours (lightDark, blended) wrap their sources in a new provider, so they resolve
 * against whatever appearance is drawn.
 */
#include "platform/graphics/Color.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::graphics {

// Any name containing "Dark" counts as dark, so vibrantDark and highContrastDarkAqua resolve dark
// and vibrantLight light.
ColorScheme colorSchemeOf(std::string_view name) {
    return name.find("Dark") != std::string_view::npos ? ColorScheme::dark : ColorScheme::light;
}

std::string_view appearanceNameOf(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? AppearanceName::darkAqua : AppearanceName::aqua;
}

Color Color::rgb(double red, double green, double blue, double opacity) {
    Color c;
    c.fixed_ = {red, green, blue, 1};
    c.opacity_ = opacity;
    return c;
}

// Each byte becomes a fraction: 0x3366CC gives 0.2, 0.4 and 0.8.
Color Color::hex(uint32_t rgb, double opacity) {
    return Color::rgb(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                      (rgb & 0xFF) / 255.0, opacity);
}

Color Color::hsb(double hue, double saturation, double brightness, double opacity) {
    // The hue wraps into [0, 1) and spans six sectors: hue 1.25 gives h 1.5, sector 1 and f 0.5,
    // so red is q = v(1 − s/2) and green is v.
    const double h = (hue - std::floor(hue)) * 6.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double v = brightness;
    const double p = v * (1 - saturation);
    const double q = v * (1 - saturation * f);
    const double t = v * (1 - saturation * (1 - f));
    switch (sector) {
    case 0:
        return rgb(v, t, p, opacity);
    case 1:
        return rgb(q, v, p, opacity);
    case 2:
        return rgb(p, v, t, opacity);
    case 3:
        return rgb(p, q, v, opacity);
    case 4:
        return rgb(t, p, v, opacity);
    default:
        return rgb(v, p, q, opacity);
    }
}

Color Color::gray(double white, double opacity) {
    return rgb(white, white, white, opacity);
}

Color Color::dynamic(Provider provider) {
    Color c;
    c.provider_ = std::make_shared<const Provider>(std::move(provider));
    return c;
}

Color Color::lightDark(const Color& light, const Color& dark) {
    return dynamic([light, dark](std::string_view name) {
        return colorSchemeOf(name) == ColorScheme::dark ? dark.resolve(name) : light.resolve(name);
    });
}

Color Color::opacity(double factor) const {
    Color c = *this;
    // Multiplies rather than sets, so opacity(0.5) twice leaves a quarter; a provider is shared by
    // the copy.
    c.opacity_ *= factor;
    return c;
}

Color Color::blended(double fraction, const Color& other) const {
    const Color self = *this;
    return dynamic([self, other, fraction](std::string_view name) {
        return mix(self.resolve(name), other.resolve(name), fraction);
    });
}

RGBA Color::resolve(std::string_view appearanceName) const {
    RGBA c = provider_ ? (*provider_)(appearanceName) : fixed_;
    // Alpha 0.8 at opacity 2 gives 1.6, clamped to 1.
    const double alpha = c.alpha * opacity_;
    c.alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0); // an unknown opacity hides
    return c;
}

bool Color::operator==(const Color& other) const {
    // Dynamic colours are equal only when they share one provider, as copies and opacity() results
    // do; two separately built lightDark colours never compare equal.
    if (provider_ || other.provider_) {
        return provider_ == other.provider_ && opacity_ == other.opacity_;
    }
    return fixed_ == other.fixed_ && opacity_ == other.opacity_;
}

RGBA mix(const RGBA& a, const RGBA& b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
            a.blue + (b.blue - a.blue) * t, a.alpha + (b.alpha - a.alpha) * t};
}

} // namespace platform::graphics
