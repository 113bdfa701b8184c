/*
 * Describes a font request as plain values: a point size, weight, design and italic flag, with
 * named text styles that set only the size, apart from the bold headline. Modifiers return altered
 * copies, and equality compares all four fields.
 */
#pragma once

namespace platform::graphics {

// Being enum classes, weights compare in the order written here.
enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign { standard, rounded, monospaced, serif };

// The system font at a point size, weight and design. The text styles are the platform's
// sizes for body text, titles and captions.
struct Font {
    double size = 13;
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::standard;
    bool italic = false;

    static Font system(double size, FontWeight weight = FontWeight::regular,
                       FontDesign design = FontDesign::standard) {
        return {size, weight, design};
    }
    // Brace initialisation sets only the size here, so these styles are regular, standard and
    // upright.
    static Font largeTitle() { return {26}; }
    static Font title() { return {22}; }
    static Font title2() { return {17}; }
    static Font title3() { return {15}; }
    static Font headline() { return {13, FontWeight::bold}; }
    static Font body() { return {13}; }
    static Font callout() { return {12}; }
    static Font subheadline() { return {11}; }
    static Font footnote() { return {10}; }
    // Footnote, caption and caption2 share 10 points and so compare equal.
    static Font caption() { return {10}; }
    static Font caption2() { return {10}; }

    Font withWeight(FontWeight w) const {
        Font f = *this;
        f.weight = w;
        return f;
    }
    Font bold() const { return withWeight(FontWeight::bold); }
    Font withDesign(FontDesign d) const {
        Font f = *this;
        f.design = d;
        return f;
    }
    bool operator==(const Font&) const = default;
};

} // namespace platform::graphics
