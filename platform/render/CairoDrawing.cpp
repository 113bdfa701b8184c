/*
 * Turns the canvas's drawing values into cairo state: blend modes become compositing operators, a
 * stroke style becomes cairo's line settings, a colour becomes the source, and a path's elements
 * become cairo's current path. Each function only sets state on the given context and draws
 * nothing; the caller then fills, strokes or clips.
 */
#include "platform/render/CairoDrawing.hpp"

namespace platform::render {

// Each case returns at once. Blend modes with no exact cairo counterpart reuse the nearest
// operator.
cairo_operator_t cairoOperator(graphics::BlendMode mode) {
    using graphics::BlendMode;
    switch (mode) {
    case BlendMode::normal:
        return CAIRO_OPERATOR_OVER;
    case BlendMode::multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::screen:
        return CAIRO_OPERATOR_SCREEN;
    case BlendMode::overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::darken:
        return CAIRO_OPERATOR_DARKEN;
    case BlendMode::lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::colorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::colorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::softLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::hardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::hue:
        return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::saturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::color:
        return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::luminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    // Cairo has no "plus darker"; multiply darkens alike.
    case BlendMode::plusDarker:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::plusLighter:
        // ADD sums source and destination, so overlapping light colours brighten towards white.
        return CAIRO_OPERATOR_ADD;
    case BlendMode::sourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::destinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::destinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    }
    // Reached only for a value outside the listed cases, such as an integer cast to BlendMode; it
    // falls back to plain source-over.
    return CAIRO_OPERATOR_OVER;
}

void applyStroke(cairo_t* cr, const graphics::StrokeStyle& style) {
    cairo_set_line_width(cr, style.lineWidth);
    // Any cap other than round or square becomes butt, and any join other than round or bevel
    // becomes miter.
    cairo_set_line_cap(cr, style.lineCap == graphics::LineCap::round    ? CAIRO_LINE_CAP_ROUND
                           : style.lineCap == graphics::LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                        : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, style.lineJoin == graphics::LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : style.lineJoin == graphics::LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                          : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, style.miterLimit);
    // An empty dash passes null with a count of 0, which turns dashing off, so a dash left by an
    // earlier stroke on the same context does not carry over.
    cairo_set_dash(cr, style.dash.empty() ? nullptr : style.dash.data(),
                   static_cast<int>(style.dash.size()), style.dashPhase);
}

void setSource(cairo_t* cr, const graphics::RGBA& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void setPathOn(cairo_t* cr, const graphics::Path& path) {
    // The old path is dropped first, so leftovers from an earlier fill, clip or hit test never
    // join this path.
    cairo_new_path(cr);
    for (const auto& e : path.elements()) {
        switch (e.op) {
        case graphics::Path::Op::move:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case graphics::Path::Op::line:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case graphics::Path::Op::curve:
            // A curve element holds two control points followed by its end point.
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y,
                           e.points[2].x, e.points[2].y);
            break;
        case graphics::Path::Op::close:
            cairo_close_path(cr);
            break;
        }
    }
}

} // namespace platform::render
