#pragma once

#include "platform/ui/DrawingValues.hpp"

namespace kelvara {

using platform::ui::Color;

// The kit's named colours. Each is made on its first read (safely from any thread) and kept
// for the process; hues are fractions of the full circle.
namespace palette {
const Color& darkGray();    // hsb 0, 0.01, 0.32
const Color& blackGray();   // hsb 0.03, 0.12, 0.18
const Color& lightGray();   // hsb 0, 0, 0.92
const Color& red();         // hsb 0.98, 0.82, 1
const Color& sand();        // hsb 0.09, 0.28, 0.94
const Color& darkTeal();    // 0x1D2E32
const Color& salmon();      // 0xE48659
const Color& nsRed();       // a window-layer colour, hsb 0.98, 0.82, 1
const Color& nsGold();      // a window-layer colour, hsb 0.11, 0.82, 1
const Color& pink();        // hsb 0.95, 0.39, 0.93
const Color& mauve();       // hsb 0.7, 0.29, 0.43
const Color& darkMauve();   // hsb 0.7, 0.29, 0.23
const Color& maroon();      // hsb 0.95, 0.76, 0.42
const Color& almostBlack(); // hsb 0.7, 0.08, 0.12
const Color& darkGold();    // hsb 39/360, 1, 0.64
const Color& lightGold();   // hsb 0.11, 0.47, 1
const Color& lightOrange(); // hsb 0.1, 0.57, 1
const Color& peach();       // hsb 0.08, 0.42, 1
const Color& blue();        // hsb 214/360, 0.7, 0.84
const Color& green();       // hsb 0.36, 0.8, 0.78
const Color& mint();        // hsb 141/360, 0.5, 0.83
const Color& steelBlue();   // hsb 0.61, 0.26, 0.78
const Color& lightRed();    // hsb 0.98, 0.56, 1

// Light/dark pairs (light appearance first).
const Color& whiteBlack();    // white, black
const Color& blackWhite();    // black, white
const Color& lightDarkGray(); // lightGray, darkGray
const Color& darkLightGray(); // darkGray, lightGray
const Color& maroonPink();    // maroon, pink
} // namespace palette

// Foreground and background colour pairs; a default-made value evaluates its defaults anew.
struct FG {
    Color gray = defaultGray();
    Color primary = defaultPrimary();
    static Color defaultGray();    // lightGray in light, darkGray in dark
    static Color defaultPrimary(); // black in light, white in dark
};
struct BG {
    Color gray = defaultGray();
    Color primary = defaultPrimary();
    static Color defaultGray();    // darkGray in light, lightGray in dark
    static Color defaultPrimary(); // white in light, black in dark
};
const FG& defaultFG();
const BG& defaultBG();

// `Color.accent`: the kit's settable accent, `peach` until someone sets another. Views pick
// a new one up the next time their body is evaluated.
Color accent();
void setAccent(const Color& color);

} // namespace kelvara
