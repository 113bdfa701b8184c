#pragma once

#include "platform/graphics/Color.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/TextLayout.hpp"

#include <map>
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

    static std::string familyFor(graphics::FontDesign design);

private:
    TextEngine();
    double fittingScale(const TextSpec& spec, std::optional<double> maxWidth);

    void* context_; // the PangoContext used for measuring
    std::map<std::pair<std::string, long long>, graphics::Size> cache_;
};

} // namespace platform::render
