#pragma once

#include "platform/graphics/Color.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/TextLayout.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::render {

// One run of text with its own font and colour (absent: those of the text as a whole).
struct TextRun {
    std::string text;
    std::optional<graphics::Font> font;
    std::optional<graphics::RGBA> color;
    bool operator==(const TextRun&) const = default;
};

// Text as laid out by pango: runs, the base font, and how it may wrap, shrink or shorten.
struct TextSpec {
    std::vector<TextRun> runs;
    graphics::Font font;
    std::optional<int> lineLimit;
    graphics::TruncationMode truncation = graphics::TruncationMode::tail;
    graphics::TextAlignment alignment = graphics::TextAlignment::leading;
    double minimumScaleFactor = 1;
    bool allowsTightening = false;
    bool operator==(const TextSpec&) const = default;
};

// Text laid out at one width, ready to draw: whoever draws the same text again keeps it (a
// text view keeps its own between measuring and drawing, and between frames), so that
// neither the layout nor the search for a fitting font size is redone.
class LaidOutText {
public:
    const TextSpec& spec() const { return spec_; }
    // The width it was laid out in; absent: unlimited.
    std::optional<double> width() const { return width_; }
    // What measure() gives for the same text and width.
    graphics::Size size() const { return size_; }
    // Whether drawing the text into a rectangle of this width would lay it out the same way:
    // the same width, or, for unshrunk leading-aligned text, a width its lines all fit in.
    bool drawsAs(const TextSpec& spec, double width) const;

private:
    friend class TextEngine;
    TextSpec spec_;
    std::optional<double> width_;
    graphics::Size size_;
    double fontScale_ = 1;
    std::shared_ptr<void> layout_; // the PangoLayout
};

// Measures and draws text with pango. System fonts map to the installed sans, serif and
// monospaced families; the rounded design uses the sans family. Main thread only.
class TextEngine {
public:
    static TextEngine& shared();

    // The size the text takes within the width (absent: unlimited, on as few lines as its
    // line breaks allow). Text too wide for its line limit shrinks down to its minimum
    // scale factor, then is truncated.
    graphics::Size measure(const TextSpec& spec, std::optional<double> maxWidth);
    // Draws the text into the rectangle (the size measure gave for its width).
    void draw(cairo_t* cairo, const TextSpec& spec, const graphics::Rect& rect,
              const graphics::RGBA& color);
    // Lays the text out within the width, as measure() does.
    std::shared_ptr<const LaidOutText> layOut(const TextSpec& spec, std::optional<double> maxWidth);
    // Lays the text out for drawing into a rectangle of the width.
    std::shared_ptr<const LaidOutText> layOutForDrawing(const TextSpec& spec, double width);
    // Draws laid-out text into the rectangle.
    void draw(cairo_t* cairo, const LaidOutText& text, const graphics::Rect& rect,
              const graphics::RGBA& color);

    static std::string familyFor(graphics::FontDesign design);

private:
    TextEngine();
    double fittingScale(const TextSpec& spec, std::optional<double> maxWidth);
    // The text laid out for a width (its font fitted to it), its lines wrapped at `wrapWidth`.
    std::shared_ptr<LaidOutText> newLayout(const TextSpec& spec, std::optional<double> width,
                                           std::optional<double> wrapWidth);

    void* context_; // the PangoContext used for measuring
    std::map<std::pair<std::string, long long>, graphics::Size> cache_;
};

} // namespace platform::render
