#pragma once

#include "platform/graphics/DeviceColor.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::graphics {

// A resolved colour: sRGB components and opacity from 0 to 1, not premultiplied.
struct RGBA {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    bool operator==(const RGBA&) const = default;
};

enum class ColorScheme { light, dark };

// The named appearances a view can be drawn in. Dark ones resolve dynamic colours to their
// dark variant.
namespace AppearanceName {
inline constexpr std::string_view aqua = "NSAppearanceNameAqua";
inline constexpr std::string_view darkAqua = "NSAppearanceNameDarkAqua";
inline constexpr std::string_view vibrantLight = "NSAppearanceNameVibrantLight";
inline constexpr std::string_view vibrantDark = "NSAppearanceNameVibrantDark";
inline constexpr std::string_view highContrastAqua =
    "NSAppearanceNameAccessibilityHighContrastAqua";
inline constexpr std::string_view highContrastDarkAqua =
    "NSAppearanceNameAccessibilityHighContrastDarkAqua";
inline constexpr std::string_view highContrastVibrantLight =
    "NSAppearanceNameAccessibilityHighContrastVibrantLight";
inline constexpr std::string_view highContrastVibrantDark =
    "NSAppearanceNameAccessibilityHighContrastVibrantDark";
} // namespace AppearanceName

ColorScheme colorSchemeOf(std::string_view appearanceName);
std::string_view appearanceNameOf(ColorScheme scheme);

// The platform's system and semantic colours; each resolves from one table per appearance.
enum class SystemColor {
    systemBlue,
    systemBrown,
    systemCyan,
    systemGreen,
    systemIndigo,
    systemMint,
    systemOrange,
    systemPink,
    systemPurple,
    systemRed,
    systemTeal,
    systemYellow,
    systemGray,
    darkGray,
    lightGray,
    magenta,
    label,
    secondaryLabel,
    tertiaryLabel,
    quaternaryLabel,
    text,
    placeholderText,
    selectedText,
    textBackground,
    selectedTextBackground,
    keyboardFocusIndicator,
    unemphasizedSelectedText,
    unemphasizedSelectedTextBackground,
    link,
    separator,
    selectedContentBackground,
    unemphasizedSelectedContentBackground,
    selectedMenuItemText,
    grid,
    headerText,
    controlAccent,
    control,
    controlBackground,
    controlText,
    disabledControlText,
    selectedControl,
    selectedControlText,
    alternateSelectedControlText,
    scrubberTexturedBackground,
    windowBackground,
    windowFrameText,
    underPageBackground,
    findHighlight,
    highlight,
    shadow,
};

// A colour value of the view framework. Either fixed sRGB components, or dynamic: resolved
// against the appearance of the view being drawn. Opacity multiplies the resolved alpha.
class Color {
public:
    using Provider = std::function<RGBA(std::string_view appearanceName)>;

    Color() = default; // clear
    static Color rgb(double red, double green, double blue, double opacity = 1);
    // A 24-bit 0xRRGGBB number.
    static Color hex(uint32_t rgb, double opacity = 1);
    // Hue as a fraction of the full circle.
    static Color hsb(double hue, double saturation, double brightness, double opacity = 1);
    static Color gray(double white, double opacity = 1);
    // A colour of the window layer (device components) as a view colour.
    static Color from(const DeviceColor& color) {
        return rgb(color.red, color.green, color.blue, color.alpha);
    }
    static Color dynamic(Provider provider);
    static Color lightDark(const Color& light, const Color& dark);
    static Color system(SystemColor name);

    static Color clear() { return {}; }
    static Color black() { return rgb(0, 0, 0); }
    static Color white() { return rgb(1, 1, 1); }
    static Color primary() { return system(SystemColor::label); }
    static Color secondary() { return system(SystemColor::secondaryLabel); }
    static Color red() { return system(SystemColor::systemRed); }
    static Color orange() { return system(SystemColor::systemOrange); }
    static Color yellow() { return system(SystemColor::systemYellow); }
    static Color green() { return system(SystemColor::systemGreen); }
    static Color blue() { return system(SystemColor::systemBlue); }
    static Color purple() { return system(SystemColor::systemPurple); }
    static Color pink() { return system(SystemColor::systemPink); }
    static Color grayColor() { return system(SystemColor::systemGray); }
    static Color accentColor() { return system(SystemColor::controlAccent); }

    Color opacity(double factor) const;
    // This colour mixed `fraction` of the way towards `other`, component by component,
    // resolved against the same appearance as this colour.
    Color blended(double fraction, const Color& other) const;

    RGBA resolve(std::string_view appearanceName) const;
    RGBA resolve(ColorScheme scheme) const { return resolve(appearanceNameOf(scheme)); }
    bool isDynamic() const { return static_cast<bool>(provider_); }

    // Fixed colours compare by their components; dynamic ones by identity.
    bool operator==(const Color& other) const;

private:
    RGBA fixed_{};
    std::shared_ptr<const Provider> provider_;
    double opacity_ = 1;
};

// The two alternating row backgrounds of lists, in order.
std::vector<Color> alternatingContentBackgroundColors();

// Component-wise interpolation of resolved colours.
RGBA mix(const RGBA& a, const RGBA& b, double t);

} // namespace platform::graphics
