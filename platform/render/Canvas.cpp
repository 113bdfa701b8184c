#include "platform/render/Canvas.hpp"

#include "platform/render/BlurredCopies.hpp"
#include "platform/render/CairoDrawing.hpp"
#include "platform/render/SurfacePool.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace platform::render {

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
    saves_.push_back(clipped_);
    if (inKeptDrawing()) {
        cairo_save(unclipped_);
    }
}
void Canvas::restore() {
    cairo_restore(cr_);
    if (!saves_.empty()) {
        clipped_ = saves_.back();
        saves_.pop_back();
    }
    if (inKeptDrawing()) {
        cairo_restore(unclipped_);
    }
}

void Canvas::concat(const graphics::Transform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
    if (inKeptDrawing()) {
        cairo_transform(unclipped_, &m);
    }
}

void Canvas::setPath(const graphics::Path& path) const {
    setPathOn(cr_, path);
}

void Canvas::fill(const graphics::Path& path, const graphics::RGBA& color, bool evenOdd) {
    if (color.alpha <= 0) {
        return;
    }
    beforeDrawing();
    setPath(path);
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    setSource(cr_, color);
    cairo_fill(cr_);
    drawnInto();
}

void Canvas::stroke(const graphics::Path& path, const graphics::RGBA& color,
                    const graphics::StrokeStyle& style) {
    if (color.alpha <= 0 || style.lineWidth <= 0) {
        return;
    }
    beforeDrawing();
    setPath(path);
    applyStroke(cr_, style);
    setSource(cr_, color);
    cairo_stroke(cr_);
    drawnInto();
}

void Canvas::fillLinearGradient(const graphics::Path& path,
                                const std::vector<std::pair<double, graphics::RGBA>>& stops,
                                graphics::Point start, graphics::Point end) {
    beforeDrawing();
    cairo_pattern_t* gradient = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& [offset, c] : stops) {
        cairo_pattern_add_color_stop_rgba(gradient, offset, c.red, c.green, c.blue, c.alpha);
    }
    setPath(path);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING); // not whatever the last fill left
    cairo_set_source(cr_, gradient);
    cairo_fill(cr_);
    cairo_pattern_destroy(gradient);
    drawnInto();
}

void Canvas::clip(const graphics::Path& path, bool evenOdd) {
    const cairo_fill_rule_t rule = evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
    setPath(path);
    cairo_set_fill_rule(cr_, rule);
    cairo_clip(cr_);
    clipped_ = true;
    if (inKeptDrawing()) {
        setPathOn(unclipped_, path);
        cairo_set_fill_rule(unclipped_, rule);
        cairo_clip(unclipped_);
    }
}

void Canvas::paintImage(const Image& image, graphics::Rect dest, double opacity) {
    if (!image.isValid() || dest.isEmpty()) {
        return;
    }
    beforeDrawing();
    cairo_save(cr_);
    cairo_rectangle(cr_, dest.minX(), dest.minY(), dest.width(), dest.height());
    cairo_clip(cr_);
    cairo_translate(cr_, dest.minX(), dest.minY());
    cairo_scale(cr_, dest.width() / image.pixelWidth(), dest.height() / image.pixelHeight());
    cairo_set_source_surface(cr_, image.surface(), 0, 0);
    cairo_paint_with_alpha(cr_, opacity);
    cairo_restore(cr_);
    drawnInto();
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

void Canvas::blurBehind(const graphics::Rect& area, double radius, KeptLayer* kept,
                        std::optional<uint64_t> stamp) {
    if (area.isEmpty() || radius <= 0) {
        return;
    }
    cairo_surface_t* target = cairo_get_group_target(cr_);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    beforeDrawing(); // it reads the target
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
    // Within a kept drawing, all that lies under the area was drawn by the drawing itself: the
    // caller's count of changes under it tells whether the blur kept last time still holds.
    const bool keeps = kept && stamp && inKeptDrawingTarget();
    const KeptLayer::Place place = placeOf(around);
    if (keeps && kept->holdsPixels() && kept->contentStamp_ == *stamp && kept->place_ == place &&
        kept->sigma_ == sigma) {
        kept->touch();
        putDownBlurred(kept->surface_, box);
        return;
    }
    cairo_surface_t* copy = blurredCopy(target, around, sigma);
    if (!copy) {
        return;
    }
    // Drawn in parts, the target around a part holds the last frame, not what lies under it:
    // the copy is not what the whole drawing reads, and is not kept.
    const bool inParts = inKeptDrawing();
    if (inParts) {
        layers_.back().kept->readsItsTarget_ = true;
    }
    putDownBlurred(copy, box);
    if (keeps && !inParts) {
        kept->keep(copy, place, *stamp, {});
        kept->sigma_ = sigma;
    }
    SurfacePool::shared().release(copy);
}

// A blurred copy of the target's pixels in the box (on a surface of the pool), placed in the
// target's device space; null when none can be made.
cairo_surface_t* Canvas::blurredCopy(cairo_surface_t* target, const PixelBox& around,
                                     double sigma) {
    cairo_surface_t* copy =
        SurfacePool::shared().acquire(around.x1 - around.x0, around.y1 - around.y0, false);
    if (!copy) {
        return nullptr;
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
    if (!copied) {
        SurfacePool::shared().release(copy);
        return nullptr;
    }
    cairo_surface_flush(copy);
    // What lies behind seldom changes between frames (the desktop under a panel whose
    // values move): the blur of the same pixels is kept.
    BlurredCopies::shared().blur(copy, sigma);
    return copy;
}

// Replaces what lies in the box (within the clip) with the blurred copy's pixels.
void Canvas::putDownBlurred(cairo_surface_t* copy, const PixelBox& box) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    cairo_set_source_surface(cr_, copy, 0, 0);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr_);
    cairo_restore(cr_);
    drawnInto();
}

} // namespace platform::render
