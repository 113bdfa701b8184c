/*
 * Measures and draws text with pango on cairo. fill() turns a TextSpec into a layout's text,
 * attributes, alignment, wrapping and ellipsizing at a given font scale; extents() reads the size
 * back, cut to the line limit. newLayout() finds a font scale by bisection in fittingScale(), then
 * fills a layout at that scale; measuring and drawing both go through it. measure() caches only
 * sizes, keyed by the spec's text, fonts and options plus the width in 1/64 pixel.
 */
#include "platform/render/TextEngine.hpp"

#include <cairo.h>
#include <charconv>
#include <cmath>
#include <pango/pangocairo.h>

// Fontconfig keeps its caches of font patterns to the end of the process on purpose; the
// leak checker of sanitizer builds is told so, and still reports everything else.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace platform::render {

namespace {

// Heavy and black map one step up, to ULTRABOLD and HEAVY; an out-of-range value falls back to
// normal.
PangoWeight pangoWeight(graphics::FontWeight w) {
    switch (w) {
    case graphics::FontWeight::ultraLight:
        return PANGO_WEIGHT_ULTRALIGHT;
    case graphics::FontWeight::thin:
        return PANGO_WEIGHT_THIN;
    case graphics::FontWeight::light:
        return PANGO_WEIGHT_LIGHT;
    case graphics::FontWeight::regular:
        return PANGO_WEIGHT_NORMAL;
    case graphics::FontWeight::medium:
        return PANGO_WEIGHT_MEDIUM;
    case graphics::FontWeight::semibold:
        return PANGO_WEIGHT_SEMIBOLD;
    case graphics::FontWeight::bold:
        return PANGO_WEIGHT_BOLD;
    case graphics::FontWeight::heavy:
        return PANGO_WEIGHT_ULTRABOLD;
    case graphics::FontWeight::black:
        return PANGO_WEIGHT_HEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

// The absolute size is in pango units, so a 13 pt font at scale 0.5 becomes 6.5 * PANGO_SCALE. The
// caller frees the returned description.
PangoFontDescription* describe(const graphics::Font& font, double scale) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, TextEngine::familyFor(font.design).c_str());
    pango_font_description_set_weight(d, pangoWeight(font.weight));
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, font.size * scale * PANGO_SCALE);
    return d;
}

// Clamps to 0..1 and scales to pango's 16-bit channel: 0.5 gives lround(32767.5) = 32768.
uint16_t channel(double v) {
    return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// Fills a layout with the text's runs, fonts and colours at the given font scale.
void fill(PangoLayout* layout, const TextSpec& spec, double scale, std::optional<double> width) {
    std::string text;
    PangoAttrList* attrs = pango_attr_list_new();
    for (const auto& run : spec.runs) {
        const auto start = static_cast<guint>(text.size());
        text += run.text;
        const auto end = static_cast<guint>(text.size());
        if (run.font) {
            PangoFontDescription* d = describe(*run.font, scale);
            PangoAttribute* a = pango_attr_font_desc_new(d);
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(attrs, a);
            // pango_attr_font_desc_new copies the description, so the local one is freed here.
            pango_font_description_free(d);
        }
        if (run.color) {
            PangoAttribute* a = pango_attr_foreground_new(
                channel(run.color->red), channel(run.color->green), channel(run.color->blue));
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(attrs, a);
            PangoAttribute* alpha =
                pango_attr_foreground_alpha_new(std::max<uint16_t>(1, channel(run.color->alpha)));
            alpha->start_index = start;
            alpha->end_index = end;
            pango_attr_list_insert(attrs, alpha);
        }
    }
    // Tightening narrows the spacing by 2% of the base font size at the current scale. For 17 pt
    // at scale 1: -0.34 * 1024, truncated to -348. The attribute's default range covers the whole
    // text.
    if (spec.allowsTightening) {
        PangoAttribute* a = pango_attr_letter_spacing_new(
            static_cast<int>(-0.02 * spec.font.size * scale * PANGO_SCALE));
        pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout, attrs);
    // The layout keeps its own reference to the list, so this one is dropped.
    pango_attr_list_unref(attrs);
    PangoFontDescription* base = describe(spec.font, scale);
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);
    pango_layout_set_alignment(
        layout, spec.alignment == graphics::TextAlignment::center     ? PANGO_ALIGN_CENTER
                : spec.alignment == graphics::TextAlignment::trailing ? PANGO_ALIGN_RIGHT
                                                                      : PANGO_ALIGN_LEFT);
    // Breaks at word boundaries, and inside a word only when the word alone is too wide.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (width && std::isfinite(*width)) {
        // A negative width is treated as 0.
        pango_layout_set_width(layout, static_cast<int>(std::max(0.0, *width) * PANGO_SCALE));
        const bool oneLine = spec.lineLimit && *spec.lineLimit <= 1;
        if (spec.lineLimit) {
            // A negative height gives pango a number of lines rather than a height, never fewer
            // than one.
            pango_layout_set_height(layout, -std::max(1, *spec.lineLimit));
        }
        PangoEllipsizeMode mode =
            spec.truncation == graphics::TruncationMode::head     ? PANGO_ELLIPSIZE_START
            : spec.truncation == graphics::TruncationMode::middle ? PANGO_ELLIPSIZE_MIDDLE
                                                                  : PANGO_ELLIPSIZE_END;
        // Ellipsizing is set only with a line limit; without one, text wraps onto as many lines as
        // it needs.
        if (spec.lineLimit || oneLine) {
            pango_layout_set_ellipsize(layout, mode);
        }
    } else {
        // A width of -1 turns wrapping off, so lines break only at the text's own line breaks.
        pango_layout_set_width(layout, -1);
    }
}

graphics::Size extents(PangoLayout* layout, std::optional<int> lineLimit) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    graphics::Size size{logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
    // The do-while records the bottom of each line up to the limit. With a limit of 2 on 5 lines,
    // the height is the bottom of the second line.
    if (lineLimit && pango_layout_get_line_count(layout) > *lineLimit) {
        // Without a width pango does not cut lines: keep only the allowed ones.
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        double height = 0;
        int lines = 0;
        do {
            PangoRectangle line;
            pango_layout_iter_get_line_extents(it, nullptr, &line);
            height = (line.y + line.height) / double(PANGO_SCALE);
        } while (++lines < *lineLimit && pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        size.height = height;
    }
    return size;
}

// A number in its shortest exact form, then a comma. Built without a stream: every layout
// pass measures its texts again, and a stream's number formatting cost more than the lookup.
template <class Number>
void appendNumber(std::string& key, Number number) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
    key.append(buffer, written.ptr);
    key += ',';
}

void appendFont(std::string& key, const graphics::Font& font) {
    appendNumber(key, font.size);
    appendNumber(key, static_cast<int>(font.weight));
    appendNumber(key, static_cast<int>(font.design));
    appendNumber(key, static_cast<int>(font.italic));
}

// \x1f closes each run's text and \x1e closes the run, so run boundaries are part of the key:
// "ab"+"c" and "a"+"bc" differ. Run colours are not included, since only sizes are cached.
std::string cacheKey(const TextSpec& spec) {
    std::string key;
    for (const auto& r : spec.runs) {
        key += r.text;
        key += '\x1f';
        if (r.font) {
            appendFont(key, *r.font);
        }
        key += '\x1e';
    }
    appendFont(key, spec.font);
    // A missing line limit is written as -1.
    appendNumber(key, spec.lineLimit.value_or(-1));
    appendNumber(key, static_cast<int>(spec.truncation));
    appendNumber(key, static_cast<int>(spec.alignment));
    appendNumber(key, spec.minimumScaleFactor);
    appendNumber(key, static_cast<int>(spec.allowsTightening));
    return key;
}

} // namespace

// rounded has no family of its own and shares the sans family.
std::string TextEngine::familyFor(graphics::FontDesign design) {
    switch (design) {
    case graphics::FontDesign::monospaced:
        return "DejaVu Sans Mono";
    case graphics::FontDesign::serif:
        return "DejaVu Serif";
    case graphics::FontDesign::rounded:
    case graphics::FontDesign::standard:
        return "DejaVu Sans";
    }
    return "DejaVu Sans";
}

TextEngine& TextEngine::shared() {
    // Never destroyed, so the engine stays usable during static destruction at exit.
    static TextEngine* engine = new TextEngine();
    return *engine;
}

TextEngine::TextEngine() {
    // A context of its own, so the font options set below apply only to this engine's layouts.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    // Unhinted metrics, so that text measures the same at every backing scale.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    context_ = context;
}

// Returns 1 when the text may not shrink or the width is unlimited. Otherwise it compares the
// text's single-line width against the width times the line limit (one line when none); this
// ignores where lines would actually break. Twelve bisection steps narrow the scale to within
// 2^-12 of the range. If even the minimum does not fit, the minimum is returned and truncation
// handles the rest.
double TextEngine::fittingScale(const TextSpec& spec, std::optional<double> maxWidth) {
    if (spec.minimumScaleFactor >= 1 || !maxWidth || !std::isfinite(*maxWidth)) {
        return 1;
    }
    auto* context = static_cast<PangoContext*>(context_);
    auto fits = [&](double scale) {
        PangoLayout* layout = pango_layout_new(context);
        TextSpec unlimited = spec;
        fill(layout, unlimited, scale, std::nullopt);
        const graphics::Size natural = extents(layout, std::nullopt);
        g_object_unref(layout);
        // For example, a natural width of 300 with a limit of 2 fits a width of 150.
        const int lines = spec.lineLimit.value_or(1);
        return natural.width <= *maxWidth * lines;
    };
    if (fits(1)) {
        return 1;
    }
    double lo = std::max(spec.minimumScaleFactor, 1e-3), hi = 1;
    if (!fits(lo)) {
        return lo;
    }
    for (int i = 0; i < 12; ++i) {
        const double mid = (lo + hi) * 0.5;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

graphics::Size TextEngine::measure(const TextSpec& spec, std::optional<double> maxWidth) {
    // Widths are keyed in 1/64 pixel: 100 and 100.007 both become 6400 and share an entry. An
    // unlimited width is keyed as -1.
    const long long widthKey =
        maxWidth && std::isfinite(*maxWidth) ? std::llround(*maxWidth * 64) : -1;
    const auto key = std::make_pair(cacheKey(spec), widthKey);
    if (auto it = cache_.find(key); it != cache_.end()) {
        return it->second;
    }
    const graphics::Size size = layOut(spec, maxWidth)->size();
    // Past 4096 entries the whole cache is emptied rather than evicted entry by entry.
    if (cache_.size() > 4096) {
        cache_.clear();
    }
    cache_.emplace(key, size);
    return size;
}

// For leading text at full scale, a layout made at a wider or unlimited width still breaks its
// lines the same way in a narrower rectangle its measured width fits. For example, text laid out
// at 200 and 120 wide can be drawn at 150.
bool LaidOutText::drawsAs(const TextSpec& spec, double width) const {
    // The comparison covers the whole spec, run colours included.
    if (!(spec == spec_)) {
        return false;
    }
    // A width equal to the laid-out width, within 1e-9, always reuses the layout.
    if (width_ && std::abs(*width_ - width) < 1e-9) {
        return true;
    }
    // Wider than needed changes nothing for text that neither shrank nor lines up with the
    // right edge or the middle.
    return spec.alignment == graphics::TextAlignment::leading && fontScale_ == 1 &&
           (!width_ || *width_ >= width) && size_.width <= width && spec.minimumScaleFactor >= 1;
}

std::shared_ptr<LaidOutText> TextEngine::newLayout(const TextSpec& spec,
                                                   std::optional<double> width,
                                                   std::optional<double> wrapWidth) {
    auto text = std::make_shared<LaidOutText>();
    text->spec_ = spec;
    text->width_ = width;
    PangoLayout* layout = pango_layout_new(static_cast<PangoContext*>(context_));
    // The layout is released with g_object_unref when the last shared_ptr to it goes, so copies of
    // the LaidOutText share one layout.
    text->layout_ = std::shared_ptr<void>(layout, g_object_unref);
    // The scale is fitted to width, while lines wrap at wrapWidth; the two differ only when laying
    // out for drawing.
    text->fontScale_ = fittingScale(spec, width);
    fill(layout, spec, text->fontScale_, wrapWidth);
    text->size_ = extents(layout, spec.lineLimit);
    return text;
}

std::shared_ptr<const LaidOutText> TextEngine::layOut(const TextSpec& spec,
                                                      std::optional<double> maxWidth) {
    if (!maxWidth || !std::isfinite(*maxWidth)) {
        return newLayout(spec, std::nullopt, std::nullopt);
    }
    auto text = newLayout(spec, maxWidth, maxWidth);
    // The reported width never exceeds the maximum, even when the laid-out lines are wider.
    text->size_.width = std::min(text->size_.width, std::max(0.0, *maxWidth));
    return text;
}

std::shared_ptr<const LaidOutText> TextEngine::layOutForDrawing(const TextSpec& spec,
                                                                double width) {
    // A hair wider, so that a line exactly as wide as measured does not wrap.
    return newLayout(spec, width, width + 0.01);
}

void TextEngine::draw(cairo_t* cr, const TextSpec& spec, const graphics::Rect& rect,
                      const graphics::RGBA& color) {
    // Lays the text out afresh on every call; a caller that draws every frame can keep a
    // LaidOutText and use the other overload.
    draw(cr, *layOutForDrawing(spec, rect.width()), rect, color);
}

void TextEngine::draw(cairo_t* cr, const LaidOutText& text, const graphics::Rect& rect,
                      const graphics::RGBA& color) {
    cairo_save(cr);
    // The clip reaches one pixel past the top, right and bottom of the rectangle, so glyph edges
    // that overhang the logical box are kept.
    cairo_rectangle(cr, rect.minX(), rect.minY() - 1, rect.width() + 1, rect.height() + 2);
    cairo_clip(cr);
    // Shrunk text keeps its place in the middle of the rectangle's height.
    cairo_move_to(cr, rect.minX(),
                  rect.minY() + std::max(0.0, (rect.height() - text.size_.height) * 0.5));
    // This colour is the source for the text; runs carrying their own foreground attribute draw in
    // that colour instead.
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    pango_cairo_show_layout(cr, static_cast<PangoLayout*>(text.layout_.get()));
    // Restoring also removes the clip set above.
    cairo_restore(cr);
}

} // namespace platform::render
