/*
 * Maps each system colour name to a colour that resolves differently per appearance. A constant
 * table holds a light and a dark RGBA value for every name, and Color::system wraps each row in a
 * dynamic colour that picks one of the two from the appearance's colour scheme. The wrapped
 * colours are built together on the first call and reused by every later call. The file also
 * supplies the pair of row backgrounds for alternating content.
 */
#include "platform/graphics/Color.hpp"

#include <array>
#include <cstddef>

namespace platform::graphics {

namespace {

// The two variants of one system colour; which one applies is decided only when the colour is
// resolved against an appearance.
struct Entry {
    RGBA light;
    RGBA dark;
};

// Converts 0–255 channel values to the 0–1 range RGBA holds, e.g. c255(0, 122, 255) gives red 0,
// green about 0.478, blue 1. Alpha is already in 0–1 and passes through unchanged.
constexpr RGBA c255(double r, double g, double b, double a = 1) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
}
// Black at the given opacity, used by the label-like rows so they tint what lies beneath instead
// of covering it.
constexpr RGBA blackA(double a) {
    return {0, 0, 0, a};
}
// White at the given opacity, the dark-appearance counterpart of blackA in most label-like rows.
constexpr RGBA whiteA(double a) {
    return {1, 1, 1, a};
}

// One row per system colour, in the order of SystemColor: the light table, then the dark one.
constexpr std::array<Entry, 50> kTable{{
    {c255(0, 122, 255), c255(10, 132, 255)},           // systemBlue
    {c255(162, 132, 94), c255(172, 142, 104)},         // systemBrown
    {c255(85, 190, 240), c255(90, 200, 245)},          // systemCyan
    {c255(40, 205, 65), c255(50, 215, 75)},            // systemGreen
    {c255(88, 86, 214), c255(94, 92, 230)},            // systemIndigo
    {c255(0, 199, 190), c255(102, 212, 207)},          // systemMint
    {c255(255, 149, 0), c255(255, 159, 10)},           // systemOrange
    {c255(255, 45, 85), c255(255, 55, 95)},            // systemPink
    {c255(175, 82, 222), c255(191, 90, 242)},          // systemPurple
    {c255(255, 59, 48), c255(255, 69, 58)},            // systemRed
    {c255(89, 173, 196), c255(106, 196, 220)},         // systemTeal
    {c255(255, 204, 0), c255(255, 214, 10)},           // systemYellow
    {c255(142, 142, 147), c255(152, 152, 157)},        // systemGray
    {c255(85, 85, 85), c255(85, 85, 85)},              // darkGray
    {c255(170, 170, 170), c255(170, 170, 170)},        // lightGray
    {c255(255, 0, 255), c255(255, 0, 255)},            // magenta
    {blackA(0.85), whiteA(0.85)},                      // label
    {blackA(0.5), whiteA(0.55)},                       // secondaryLabel
    {blackA(0.26), whiteA(0.25)},                      // tertiaryLabel
    {blackA(0.1), whiteA(0.1)},                        // quaternaryLabel
    {blackA(1), whiteA(1)},                            // text
    {blackA(0.25), whiteA(0.25)},                      // placeholderText
    {blackA(1), whiteA(1)},                            // selectedText
    {whiteA(1), c255(30, 30, 30)},                     // textBackground
    {c255(179, 215, 255), c255(63, 99, 139)},          // selectedTextBackground
    {c255(0, 103, 244, 0.5), c255(26, 169, 255, 0.5)}, // keyboardFocusIndicator
    {blackA(1), whiteA(1)},                            // unemphasizedSelectedText
    {c255(220, 220, 220), c255(70, 70, 70)},           // unemphasizedSelectedTextBackground
    {c255(0, 104, 218), c255(65, 156, 255)},           // link
    {blackA(0.1), whiteA(0.1)},                        // separator
    {c255(0, 99, 225), c255(0, 88, 208)},              // selectedContentBackground
    {c255(220, 220, 220), c255(70, 70, 70)},           // unemphasizedSelectedContentBackground
    {whiteA(1), whiteA(1)},                            // selectedMenuItemText
    {c255(230, 230, 230), c255(26, 26, 26)},           // grid
    {blackA(0.85), whiteA(1)},                         // headerText
    {c255(0, 122, 255), c255(10, 132, 255)},           // controlAccent
    {whiteA(1), whiteA(0.25)},                         // control
    {whiteA(1), c255(30, 30, 30)},                     // controlBackground
    {blackA(0.85), whiteA(0.85)},                      // controlText
    {blackA(0.25), whiteA(0.25)},                      // disabledControlText
    {c255(179, 215, 255), c255(63, 99, 139)},          // selectedControl
    {blackA(0.85), whiteA(0.85)},                      // selectedControlText
    {whiteA(1), whiteA(1)},                            // alternateSelectedControlText
    {whiteA(1), whiteA(1)},                            // scrubberTexturedBackground
    {c255(236, 236, 236), c255(50, 50, 50)},           // windowBackground
    {blackA(0.85), whiteA(0.85)},                      // windowFrameText
    {c255(150, 150, 150, 0.9), c255(40, 40, 40)},      // underPageBackground
    {c255(255, 255, 0), c255(255, 255, 0)},            // findHighlight
    {whiteA(1), c255(180, 180, 180)},                  // highlight
    {blackA(1), blackA(1)},                            // shadow
}};

} // namespace

// Made once, so that the same system colour compares equal to itself.
Color Color::system(SystemColor name) {
    // The lambda runs once, on the first call. Initialising a function-local static is done
    // exactly once even when several threads make that first call together.
    static const std::array<Color, kTable.size()> colors = [] {
        std::array<Color, kTable.size()> made;
        for (size_t i = 0; i < kTable.size(); ++i) {
            // Copied by value into the closure, so each dynamic colour carries its own light and
            // dark pair.
            const Entry entry = kTable[i];
            made[i] = dynamic([entry](std::string_view appearance) {
                // Every scheme other than dark, whatever colorSchemeOf returns for the appearance,
                // gets the light variant.
                return colorSchemeOf(appearance) == ColorScheme::dark ? entry.dark : entry.light;
            });
        }
        return made;
    }();
    // The enum's numeric value is the row index, so it must be below kTable.size(): std::array's
    // operator[] does no bounds check.
    return colors[static_cast<size_t>(name)];
}

// Two row backgrounds in order, each a light/dark pair. The first is white in light and 30/255
// grey in dark. The second is the near-white 244, 245, 245 in light and Color::gray(1, 0.06) in
// dark.
std::vector<Color> alternatingContentBackgroundColors() {
    return {
        Color::lightDark(Color::white(), Color::rgb(30 / 255.0, 30 / 255.0, 30 / 255.0)),
        Color::lightDark(Color::rgb(244 / 255.0, 245 / 255.0, 245 / 255.0), Color::gray(1, 0.06))};
}

} // namespace platform::graphics
