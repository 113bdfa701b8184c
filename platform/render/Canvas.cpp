#include "platform/render/Canvas.hpp"

#include "platform/render/ShadowMasks.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace platform::render {

namespace {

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
        return CAIRO_OPERATOR_ADD;
    case BlendMode::sourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::destinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::destinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    }
    return CAIRO_OPERATOR_OVER;
}

void applyStroke(cairo_t* cr, const graphics::StrokeStyle& style) {
    cairo_set_line_width(cr, style.lineWidth);
    cairo_set_line_cap(cr, style.lineCap == graphics::LineCap::round    ? CAIRO_LINE_CAP_ROUND
                           : style.lineCap == graphics::LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                        : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, style.lineJoin == graphics::LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : style.lineJoin == graphics::LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                          : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, style.miterLimit);
    cairo_set_dash(cr, style.dash.empty() ? nullptr : style.dash.data(),
                   static_cast<int>(style.dash.size()), style.dashPhase);
}

void setSource(cairo_t* cr, const graphics::RGBA& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

} // namespace

cairo_t* Canvas::createContext(const Image& image) {
    if (!image.isValid()) {
        return nullptr;
    }
    cairo_t* cr = cairo_create(image.surface());
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return nullptr;
    }
    cairo_scale(cr, image.scale(), image.scale());
    return cr;
}

void Canvas::save() {
    cairo_save(cr_);
}
void Canvas::restore() {
    cairo_restore(cr_);
}

void Canvas::concat(const graphics::Transform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

void Canvas::setPath(const graphics::Path& path) const {
    cairo_new_path(cr_);
    for (const auto& e : path.elements()) {
        switch (e.op) {
        case graphics::Path::Op::move:
            cairo_move_to(cr_, e.points[0].x, e.points[0].y);
            break;
        case graphics::Path::Op::line:
            cairo_line_to(cr_, e.points[0].x, e.points[0].y);
            break;
        case graphics::Path::Op::curve:
            cairo_curve_to(cr_, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y,
                           e.points[2].x, e.points[2].y);
            break;
        case graphics::Path::Op::close:
            cairo_close_path(cr_);
            break;
        }
    }
}

void Canvas::fill(const graphics::Path& path, const graphics::RGBA& color, bool evenOdd) {
    if (color.alpha <= 0) {
        return;
    }
    setPath(path);
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    setSource(cr_, color);
    cairo_fill(cr_);
}

void Canvas::stroke(const graphics::Path& path, const graphics::RGBA& color,
                    const graphics::StrokeStyle& style) {
    if (color.alpha <= 0 || style.lineWidth <= 0) {
        return;
    }
    setPath(path);
    applyStroke(cr_, style);
    setSource(cr_, color);
    cairo_stroke(cr_);
}

void Canvas::fillLinearGradient(const graphics::Path& path,
                                const std::vector<std::pair<double, graphics::RGBA>>& stops,
                                graphics::Point start, graphics::Point end) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& [offset, c] : stops) {
        cairo_pattern_add_color_stop_rgba(gradient, offset, c.red, c.green, c.blue, c.alpha);
    }
    setPath(path);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING); // not whatever the last fill left
    cairo_set_source(cr_, gradient);
    cairo_fill(cr_);
    cairo_pattern_destroy(gradient);
}

void Canvas::clip(const graphics::Path& path, bool evenOdd) {
    setPath(path);
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}

void Canvas::paintImage(const Image& image, graphics::Rect dest, double opacity) {
    if (!image.isValid() || dest.isEmpty()) {
        return;
    }
    cairo_save(cr_);
    cairo_rectangle(cr_, dest.minX(), dest.minY(), dest.width(), dest.height());
    cairo_clip(cr_);
    cairo_translate(cr_, dest.minX(), dest.minY());
    cairo_scale(cr_, dest.width() / image.pixelWidth(), dest.height() / image.pixelHeight());
    cairo_set_source_surface(cr_, image.surface(), 0, 0);
    cairo_paint_with_alpha(cr_, opacity);
    cairo_restore(cr_);
}

bool Canvas::contains(const graphics::Path& path, graphics::Point p, bool evenOdd) const {
    setPath(path);
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    const bool inside = cairo_in_fill(cr_, p.x, p.y);
    cairo_new_path(cr_);
    return inside;
}

bool Canvas::strokeContains(const graphics::Path& path, const graphics::StrokeStyle& style,
                            graphics::Point p) const {
    cairo_save(cr_);
    setPath(path);
    applyStroke(cr_, style);
    const bool inside = cairo_in_stroke(cr_, p.x, p.y);
    cairo_new_path(cr_);
    cairo_restore(cr_);
    return inside;
}

void Canvas::beginLayer(std::optional<graphics::Rect> bounds) {
    boundedLayers_.push_back(bounds.has_value());
    if (bounds) {
        cairo_save(cr_);
        cairo_rectangle(cr_, bounds->minX(), bounds->minY(), bounds->width(), bounds->height());
        cairo_clip(cr_);
    }
    cairo_push_group(cr_);
}

void Canvas::endLayer(const LayerEffects& effects) {
    cairo_pattern_t* layer = cairo_pop_group(cr_);
    const bool bounded = !boundedLayers_.empty() && boundedLayers_.back();
    if (!boundedLayers_.empty()) {
        boundedLayers_.pop_back();
    }
    if (bounded) {
        // The shadow may fall outside what the content covers.
        cairo_restore(cr_);
    }
    cairo_surface_t* surface = nullptr;
    cairo_pattern_get_surface(layer, &surface);
    if (surface) {
        adjustColors(surface, effects.adjustment);
    }
    cairo_save(cr_);
    if (effects.shadow && effects.shadow->color.alpha > 0 && surface) {
        // The layer's alpha, blurred, filled with the shadow colour at the offset.
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(surface, &ox, &oy);
        cairo_surface_t* mask =
            ShadowMasks::shared().blurredAlpha(surface, effects.shadow->radius * 0.5 * scale_);
        if (mask) {
            cairo_save(cr_);
            cairo_identity_matrix(cr_);
            setSource(cr_,
                      {effects.shadow->color.red, effects.shadow->color.green,
                       effects.shadow->color.blue, effects.shadow->color.alpha * effects.opacity});
            cairo_mask_surface(cr_, mask, -ox + effects.shadow->x * scale_,
                               -oy + effects.shadow->y * scale_);
            cairo_restore(cr_);
            cairo_surface_destroy(mask);
        }
    }
    cairo_set_source(cr_, layer);
    cairo_set_operator(cr_, cairoOperator(effects.blendMode));
    if (effects.maskPath) {
        cairo_pattern_t* maskLayer;
        cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
        setPath(*effects.maskPath);
        cairo_set_source_rgba(cr_, 0, 0, 0, effects.opacity);
        if (effects.maskStroke) {
            applyStroke(cr_, *effects.maskStroke);
            cairo_stroke(cr_);
        } else {
            cairo_set_fill_rule(cr_, effects.maskEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                         : CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr_);
        }
        maskLayer = cairo_pop_group(cr_);
        cairo_set_source(cr_, layer);
        cairo_mask(cr_, maskLayer);
        cairo_pattern_destroy(maskLayer);
    } else {
        cairo_paint_with_alpha(cr_, effects.opacity);
    }
    cairo_restore(cr_);
    cairo_pattern_destroy(layer);
}

void Canvas::blurBehind(const graphics::Rect& area, double radius) {
    if (area.isEmpty() || radius <= 0) {
        return;
    }
    cairo_surface_t* target = cairo_get_group_target(cr_);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    double x0 = area.minX(), y0 = area.minY(), x1 = area.maxX(), y1 = area.maxY();
    cairo_user_to_device(cr_, &x0, &y0);
    cairo_user_to_device(cr_, &x1, &y1);
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    const int px = static_cast<int>(std::floor(std::min(x0, x1) + ox));
    const int py = static_cast<int>(std::floor(std::min(y0, y1) + oy));
    const int pw = static_cast<int>(std::ceil(std::abs(x1 - x0))) + 1;
    const int ph = static_cast<int>(std::ceil(std::abs(y1 - y0))) + 1;
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cc = cairo_create(copy);
    cairo_surface_flush(target);
    cairo_set_source_surface(cc, target, ox - px, oy - py);
    cairo_set_operator(cc, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cc);
    cairo_destroy(cc);
    blur(copy, radius * scale_);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, px - ox, py - oy, pw, ph);
    cairo_set_source_surface(cr_, copy, px - ox, py - oy);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(copy);
}

} // namespace platform::render
