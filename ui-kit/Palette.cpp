/*
 * Defines the named colours, the default foreground and background pairs and the process-wide
 * accent. Named colours and the two default pair objects are heap-allocated once behind
 * function-local statics and returned by reference. The light/dark entries are built from other
 * palette colours, so reading one first makes its parts too. The accent lives in one mutex-guarded
 * cell, so accent and setAccent may be called from any thread.
 */
#include "ui-kit/Palette.hpp"

#include "ui-kit/LightDarkColor.hpp"

#include <mutex>

// Each colour is a function-local static: made on its own first read (safely when threads
// race for it), never freed. The macro keeps the table one line per colour.

#define KELVARA_COLOR(name, make)                                                                  \
    const Color& name() {                                                                          \
        static const auto* value = new Color(make);                                                \
        return *value;                                                                             \
    }

namespace kelvara {

namespace palette {

// In this platform the window layer's device space and the view framework's sRGB are one
// space, so the two window-layer colours are made with the same arithmetic.
KELVARA_COLOR(darkGray, Color::hsb(0, 0.01, 0.32))
KELVARA_COLOR(blackGray, Color::hsb(0.03, 0.12, 0.18))
KELVARA_COLOR(lightGray, Color::hsb(0, 0, 0.92))
KELVARA_COLOR(red, Color::hsb(0.98, 0.82, 1.0))
KELVARA_COLOR(sand, Color::hsb(0.09, 0.28, 0.94))
KELVARA_COLOR(darkTeal, Color::hex(0x1D2E32))
KELVARA_COLOR(salmon, Color::hex(0xE48659))
KELVARA_COLOR(nsRed, Color::hsb(0.98, 0.82, 1.0))
KELVARA_COLOR(nsGold, Color::hsb(0.11, 0.82, 1.0))
KELVARA_COLOR(pink, Color::hsb(0.95, 0.39, 0.93))
KELVARA_COLOR(mauve, Color::hsb(0.7, 0.29, 0.43))
KELVARA_COLOR(darkMauve, Color::hsb(0.7, 0.29, 0.23))
KELVARA_COLOR(maroon, Color::hsb(0.95, 0.76, 0.42))
KELVARA_COLOR(almostBlack, Color::hsb(0.7, 0.08, 0.12))
KELVARA_COLOR(darkGold, Color::hsb(39.0 / 360, 1.0, 0.64))
KELVARA_COLOR(lightGold, Color::hsb(0.11, 0.47, 1.0))
KELVARA_COLOR(lightOrange, Color::hsb(0.1, 0.57, 1.0))
KELVARA_COLOR(peach, Color::hsb(0.08, 0.42, 1.0))
KELVARA_COLOR(blue, Color::hsb(214.0 / 360, 0.7, 0.84))
KELVARA_COLOR(green, Color::hsb(0.36, 0.8, 0.78))
KELVARA_COLOR(mint, Color::hsb(141.0 / 360, 0.5, 0.83))
KELVARA_COLOR(steelBlue, Color::hsb(0.61, 0.26, 0.78))
KELVARA_COLOR(lightRed, Color::hsb(0.98, 0.56, 1.0))

KELVARA_COLOR(whiteBlack, lightDarkColor(Color::white(), Color::black()))
KELVARA_COLOR(blackWhite, lightDarkColor(Color::black(), Color::white()))
KELVARA_COLOR(lightDarkGray, lightDarkColor(lightGray(), darkGray()))
KELVARA_COLOR(darkLightGray, lightDarkColor(darkGray(), lightGray()))
KELVARA_COLOR(maroonPink, lightDarkColor(maroon(), pink()))

} // namespace palette

// Built anew on each call, so every default-made FG gets fresh light/dark colours; the palette
// entries it pairs are the cached ones.
Color FG::defaultGray() {
    return lightDarkColor(palette::lightGray(), palette::darkGray());
}
Color FG::defaultPrimary() {
    return lightDarkColor(Color::black(), Color::white());
}
Color BG::defaultGray() {
    return lightDarkColor(palette::darkGray(), palette::lightGray());
}
Color BG::defaultPrimary() {
    return lightDarkColor(Color::white(), Color::black());
}

// Made once, on the first call; its members are the defaults as evaluated then.
const FG& defaultFG() {
    static const auto* value = new FG();
    return *value;
}

const BG& defaultBG() {
    static const auto* value = new BG();
    return *value;
}

namespace {

// Holds the accent and the mutex guarding it; the colour starts as peach when the cell is first
// made.
struct AccentCell {
    std::mutex mutex;
    Color color = palette::peach();
};

// Never freed, so the cell stays valid through static destruction at exit.
AccentCell& accentCell() {
    static auto* cell = new AccentCell;
    return *cell;
}

} // namespace

// Returns a copy taken under the lock, so a concurrent setAccent is never seen half-written.
Color accent() {
    auto& cell = accentCell();
    std::lock_guard lock(cell.mutex);
    return cell.color;
}

// Assigns under the same lock that accent() takes.
void setAccent(const Color& color) {
    auto& cell = accentCell();
    std::lock_guard lock(cell.mutex);
    cell.color = color;
}

} // namespace kelvara

#undef KELVARA_COLOR
