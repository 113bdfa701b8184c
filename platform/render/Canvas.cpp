#include "platform/render/Canvas.hpp"

#include "platform/render/BlurredCopies.hpp"
#include "platform/render/ShadowMasks.hpp"
#include "platform/render/SurfacePool.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace platform::render {

namespace {

// Past any surface cairo can make, in pixels: stands for "unbounded".
constexpr int kHuge = 1 << 24;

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

Canvas::PixelBox Canvas::PixelBox::intersection(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

Canvas::Canvas(cairo_t* cairo, double deviceScale) : cr_(cairo), scale_(deviceScale) {
    cairo_surface_t* target = cairo_get_target(cr_);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(target, &ox, &oy);
        rootBox_ = {static_cast<int>(-ox), static_cast<int>(-oy),
                    static_cast<int>(-ox) + cairo_image_surface_get_width(target),
                    static_cast<int>(-oy) + cairo_image_surface_get_height(target)};
    } else {
        rootBox_ = {-kHuge, -kHuge, kHuge, kHuge};
    }
}

Canvas::~Canvas() {
    while (!layers_.empty()) { // layers left open: their content is dropped
        cairo_destroy(cr_);
        cr_ = layers_.back().parent;
        SurfacePool::shared().release(layers_.back().surface);
        layers_.pop_back();
    }
}

Canvas::PixelBox Canvas::deviceBox(double x0, double y0, double x1, double y1) const {
    double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr_, &xs[i], &ys[i]);
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    auto whole = [](double v) {
        return std::isnan(v) ? 0
                             : static_cast<int>(std::clamp(v, -static_cast<double>(kHuge),
                                                           static_cast<double>(kHuge)));
    };
    return {whole(std::floor(minX)), whole(std::floor(minY)), whole(std::ceil(maxX)),
            whole(std::ceil(maxY))};
}

Canvas::PixelBox Canvas::targetBox() const {
    return layers_.empty() ? rootBox_ : layers_.back().box;
}

void Canvas::beginLayer(std::optional<graphics::Rect> bounds) {
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    PixelBox box = deviceBox(cx0, cy0, cx1, cy1).intersection(targetBox());
    if (bounds) {
        box = box.intersection(
            deviceBox(bounds->minX(), bounds->minY(), bounds->maxX(), bounds->maxY()));
    }
    cairo_surface_t* surface =
        box.isEmpty() ? nullptr : SurfacePool::shared().acquire(box.x1 - box.x0, box.y1 - box.y0);
    cairo_t* layer;
    if (surface) {
        // The layer's pixels sit where they will be put down, in the device space of the
        // canvas's own surface.
        cairo_surface_set_device_offset(surface, -box.x0, -box.y0);
        layer = cairo_create(surface);
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        cairo_set_matrix(layer, &m);
        cairo_set_antialias(layer, cairo_get_antialias(cr_));
        cairo_set_tolerance(layer, cairo_get_tolerance(cr_));
    } else {
        // Nothing of the layer can show: its content is drawn nowhere.
        cairo_surface_t* nowhere = cairo_image_surface_create(CAIRO_FORMAT_A8, 0, 0);
        layer = cairo_create(nowhere);
        cairo_surface_destroy(nowhere);
    }
    layers_.push_back({cr_, surface, box});
    cr_ = layer;
}

void Canvas::endLayer(const LayerEffects& effects) {
    if (layers_.empty()) {
        return;
    }
    const Layer layer = layers_.back();
    layers_.pop_back();
    const bool drawn = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr_);
    cr_ = layer.parent;
    if (layer.surface && drawn) {
        cairo_surface_flush(layer.surface);
        composite(layer, effects);
    }
    SurfacePool::shared().release(layer.surface);
}

void Canvas::composite(const Layer& layer, const LayerEffects& effects) {
    cairo_surface_t* surface = layer.surface;
    adjustColors(surface, effects.adjustment);
    cairo_save(cr_);
    if (effects.shadow && effects.shadow->color.alpha > 0) {
        // The layer's alpha, blurred, filled with the shadow colour at the offset. Offset and
        // radius scale with the drawing, like the content that casts the shadow.
        double dx = effects.shadow->x, dy = effects.shadow->y;
        cairo_user_to_device_distance(cr_, &dx, &dy);
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        const double scale = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
        cairo_surface_t* mask =
            ShadowMasks::shared().blurredAlpha(surface, effects.shadow->radius * 0.5 * scale);
        if (mask) {
            cairo_save(cr_);
            cairo_identity_matrix(cr_);
            setSource(cr_,
                      {effects.shadow->color.red, effects.shadow->color.green,
                       effects.shadow->color.blue, effects.shadow->color.alpha * effects.opacity});
            cairo_mask_surface(cr_, mask, layer.box.x0 + dx, layer.box.y0 + dy);
            cairo_restore(cr_);
            cairo_surface_destroy(mask);
        }
    }
    // Put down in device space, whatever the drawing's transform.
    cairo_pattern_t* source = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    cairo_pattern_set_matrix(source, &m);
    cairo_set_source(cr_, source);
    cairo_set_operator(cr_, cairoOperator(effects.blendMode));
    if (effects.maskPath) {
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
        cairo_pattern_t* maskLayer = cairo_pop_group(cr_);
        cairo_set_source(cr_, source);
        cairo_mask(cr_, maskLayer);
        cairo_pattern_destroy(maskLayer);
    } else {
        cairo_paint_with_alpha(cr_, effects.opacity);
    }
    cairo_restore(cr_);
    cairo_pattern_destroy(source);
}

void Canvas::blurBehind(const graphics::Rect& area, double radius) {
    if (area.isEmpty() || radius <= 0) {
        return;
    }
    cairo_surface_t* target = cairo_get_group_target(cr_);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    const PixelBox box =
        deviceBox(area.minX(), area.minY(), area.maxX(), area.maxY()).intersection(targetBox());
    if (box.isEmpty()) {
        return;
    }
    // The blur reads what lies around the area too, so that its edges do not fade into
    // the transparent beyond the copy.
    const double sigma = radius * scale_;
    const int reach = static_cast<int>(std::ceil(3 * std::min(sigma, 1000.0)));
    const PixelBox around =
        PixelBox{box.x0 - reach, box.y0 - reach, box.x1 + reach, box.y1 + reach}.intersection(
            targetBox());
    cairo_surface_t* copy =
        SurfacePool::shared().acquire(around.x1 - around.x0, around.y1 - around.y0);
    if (!copy) {
        return;
    }
    // The copy shares the target's device space, so both are placed at the origin.
    cairo_surface_set_device_offset(copy, -around.x0, -around.y0);
    cairo_t* cc = cairo_create(copy);
    const bool copied = cairo_status(cc) == CAIRO_STATUS_SUCCESS;
    if (copied) {
        cairo_surface_flush(target);
        cairo_set_source_surface(cc, target, 0, 0);
        cairo_set_operator(cc, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cc);
    }
    cairo_destroy(cc);
    if (copied) {
        cairo_surface_flush(copy);
        // What lies behind seldom changes between frames (the desktop under a panel whose
        // values move): the blur of the same pixels is kept.
        BlurredCopies::shared().blur(copy, sigma);
        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_rectangle(cr_, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        cairo_set_source_surface(cr_, copy, 0, 0);
        cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
        cairo_fill(cr_);
        cairo_restore(cr_);
    }
    SurfacePool::shared().release(copy);
}

} // namespace platform::render
