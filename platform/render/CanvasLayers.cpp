#include "platform/render/CairoDrawing.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/render/ShadowMasks.hpp"
#include "platform/render/SurfacePool.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::render {

namespace {

// Past any surface cairo can make, in pixels: stands for "unbounded".
constexpr int kHuge = 1 << 24;

// How far past a changed part of a kept drawing it is drawn before the part is copied in.
constexpr int kPartMargin = 4;

size_t bytesOf(const PixelBox& box) {
    return static_cast<size_t>(box.width()) * static_cast<size_t>(box.height()) * 4;
}

// A transparent ARGB32 surface of the box's size: the one given, cleared, when it has that
// size and no one else holds it; a new one otherwise. Null when none can be made.
cairo_surface_t* clearSurface(cairo_surface_t* reuse, const PixelBox& box) {
    if (reuse && cairo_surface_get_reference_count(reuse) == 1 &&
        cairo_image_surface_get_width(reuse) == box.width() &&
        cairo_image_surface_get_height(reuse) == box.height()) {
        cairo_surface_flush(reuse);
        std::memset(cairo_image_surface_get_data(reuse), 0,
                    static_cast<size_t>(cairo_image_surface_get_stride(reuse)) * box.height());
        cairo_surface_mark_dirty(reuse);
        return cairo_surface_reference(reuse);
    }
    cairo_surface_t* made =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width(), box.height());
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(made);
        return nullptr;
    }
    return made;
}

// A surface without bounds that nothing is drawn on: contexts on it follow clips alone.
cairo_surface_t* unbounded() {
    static cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    return surface;
}

// A box of the surface's pixels (placed at the layer's box) where every pixel is opaque: the
// rows through the middle column where it is opaque, and across them the columns opaque in
// all of them; or, if larger, the rows as wide as the middle row's run. Empty when the middle
// is not opaque.
PixelBox findOpaqueBox(cairo_surface_t* surface, const PixelBox& box) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const auto opaque = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> 24 == 255;
    };
    const int cx = w / 2, cy = h / 2;
    if (w <= 0 || h <= 0 || !opaque(cx, cy)) {
        return {};
    }
    int top = cy, bottom = cy;
    while (top > 0 && opaque(cx, top - 1)) {
        --top;
    }
    while (bottom + 1 < h && opaque(cx, bottom + 1)) {
        ++bottom;
    }
    // Each row's opaque run through the middle column.
    std::vector<std::pair<int, int>> runs(static_cast<size_t>(bottom - top + 1));
    for (int y = top; y <= bottom; ++y) {
        int l = cx, r = cx;
        while (l > 0 && opaque(l - 1, y)) {
            --l;
        }
        while (r + 1 < w && opaque(r + 1, y)) {
            ++r;
        }
        runs[static_cast<size_t>(y - top)] = {l, r};
    }
    int left = 0, right = w - 1;
    for (const auto& [l, r] : runs) {
        left = std::max(left, l);
        right = std::min(right, r);
    }
    PixelBox best{box.x0 + left, box.y0 + top, box.x0 + right + 1, box.y0 + bottom + 1};
    // The middle row's run, over the rows around it that hold it whole.
    // Named apart, not bound from the pair: a lambda may not capture a structured binding
    // under every compiler the project builds with.
    const int ml = runs[static_cast<size_t>(cy - top)].first;
    const int mr = runs[static_cast<size_t>(cy - top)].second;
    int from = cy, to = cy;
    const auto holds = [&](int y) {
        const auto [l, r] = runs[static_cast<size_t>(y - top)];
        return l <= ml && r >= mr;
    };
    while (from > top && holds(from - 1)) {
        --from;
    }
    while (to < bottom && holds(to + 1)) {
        ++to;
    }
    const PixelBox wide{box.x0 + ml, box.y0 + from, box.x0 + mr + 1, box.y0 + to + 1};
    const auto area = [](const PixelBox& b) {
        return static_cast<long>(b.width()) * static_cast<long>(b.height());
    };
    return area(wide) > area(best) ? wide : best;
}

// A context that draws nowhere: what is drawn while a layer cannot show, or is kept.
cairo_t* nowhere() {
    cairo_surface_t* none = cairo_image_surface_create(CAIRO_FORMAT_A8, 0, 0);
    cairo_t* cr = cairo_create(none);
    cairo_surface_destroy(none);
    return cr;
}

} // namespace

Canvas::Canvas(cairo_t* cairo, double deviceScale, bool clearTarget)
    : cr_(cairo), scale_(deviceScale), targetUntouched_(clearTarget) {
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
        const Layer& layer = layers_.back();
        cr_ = layer.parent;
        if (layer.kind == LayerKind::plain) {
            SurfacePool::shared().release(layer.surface);
        } else {
            cairo_surface_destroy(layer.surface);
        }
        cairo_surface_destroy(layer.adopted);
        layers_.pop_back();
    }
    if (unclipped_) {
        cairo_destroy(unclipped_);
    }
}

PixelBox Canvas::deviceBox(double x0, double y0, double x1, double y1) const {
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

PixelBox Canvas::targetBox() const {
    return layers_.empty() ? rootBox_ : layers_.back().box;
}

bool Canvas::inKeptDrawing() const {
    return unclipped_ && !layers_.empty() && layers_.back().kind == LayerKind::drawing;
}

// Whether drawing goes straight into a kept drawing (whole or in parts), not into a layer.
bool Canvas::inKeptDrawingTarget() const {
    return !layers_.empty() && layers_.back().kind == LayerKind::drawing;
}

void Canvas::drawnInto() {
    targetUntouched_ = false;
}

void Canvas::beforeDrawing() {
    if (!layers_.empty()) {
        fillIn(layers_.back());
    }
}

// A plain layer's surface made what the layer holds: cleared, with the kept drawing it stands
// for copied in.
void Canvas::fillIn(Layer& layer) {
    if (layer.kind != LayerKind::plain || !layer.surface || layer.cleared) {
        return;
    }
    cairo_surface_flush(layer.surface);
    std::memset(cairo_image_surface_get_data(layer.surface), 0,
                static_cast<size_t>(cairo_image_surface_get_stride(layer.surface)) *
                    static_cast<size_t>(cairo_image_surface_get_height(layer.surface)));
    cairo_surface_mark_dirty(layer.surface);
    layer.cleared = true;
    if (layer.adopted) {
        cairo_t* cr = cairo_create(layer.surface); // not clipped, as the drawing was not
        putDown(cr, layer.adopted, layer.adoptedBox);
        cairo_destroy(cr);
        cairo_surface_destroy(std::exchange(layer.adopted, nullptr));
    }
}

// Copies the pixels of the box where they sit on a target that holds nothing there yet, with
// no clip narrowing: what drawing them there gives.
void Canvas::putDown(cairo_t* cr, cairo_surface_t* surface, const PixelBox& box) {
    cairo_surface_flush(surface);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, box.x0, box.y0, box.width(), box.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

// The clip's extents, the bounds and the target, in device pixels. While a kept drawing is
// drawn in parts, its clip to the changed parts does not count.
PixelBox Canvas::layerBox(std::optional<graphics::Rect> bounds) const {
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(inKeptDrawing() ? unclipped_ : cr_, &cx0, &cy0, &cx1, &cy1);
    // Without bounds, an unclipped context's extents are infinite: the target bounds them.
    const bool bounded =
        std::isfinite(cx0) && std::isfinite(cy0) && std::isfinite(cx1) && std::isfinite(cy1);
    PixelBox box = bounded ? deviceBox(cx0, cy0, cx1, cy1).intersection(targetBox()) : targetBox();
    if (bounds) {
        box = box.intersection(
            deviceBox(bounds->minX(), bounds->minY(), bounds->maxX(), bounds->maxY()));
    }
    return box;
}

KeptLayer::Place Canvas::placeOf(const PixelBox& box) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return {box, {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}};
}

// A context drawing into the surface, whose pixels sit where they will be put down (in the
// device space of the canvas's own surface), with the current context's transform.
cairo_t* Canvas::contextFor(cairo_surface_t* surface, const PixelBox& box) const {
    if (!surface) {
        return nowhere();
    }
    cairo_surface_set_device_offset(surface, -box.x0, -box.y0);
    cairo_t* layer = cairo_create(surface);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    cairo_set_matrix(layer, &m);
    cairo_set_antialias(layer, cairo_get_antialias(cr_));
    cairo_set_tolerance(layer, cairo_get_tolerance(cr_));
    return layer;
}

void Canvas::pushLayer(Layer layer, cairo_t* context) {
    layer.parentUntouched = targetUntouched_;
    layer.parentClipped = clipped_;
    layer.parentSaves = std::move(saves_);
    saves_.clear();
    clipped_ = false;
    targetUntouched_ = true;
    layers_.push_back(std::move(layer));
    cr_ = context;
}

Canvas::Layer Canvas::popLayer() {
    Layer layer = std::move(layers_.back());
    layers_.pop_back();
    cairo_destroy(cr_);
    cr_ = layer.parent;
    targetUntouched_ = layer.parentUntouched;
    clipped_ = layer.parentClipped;
    saves_ = std::move(layer.parentSaves);
    return layer;
}

void Canvas::beginLayer(std::optional<graphics::Rect> bounds) {
    const PixelBox box = layerBox(bounds);
    // Cleared when something is drawn into it (beforeDrawing).
    cairo_surface_t* surface =
        box.isEmpty() ? nullptr : SurfacePool::shared().acquire(box.width(), box.height(), false);
    cairo_t* context = contextFor(surface, box);
    pushLayer({cr_, surface, box}, context);
}

bool Canvas::beginKeptLayer(KeptLayer& kept, std::optional<uint64_t> contentStamp,
                            std::optional<graphics::Rect> bounds,
                            const ColorAdjustment& adjustment) {
    const PixelBox box = layerBox(bounds);
    if (!contentStamp || box.isEmpty() || bytesOf(box) > KeptLayer::kLargestKept) {
        kept.clear(); // what it held no longer shows, and this frame's pixels are not kept
        beginLayer(bounds);
        return true;
    }
    const KeptLayer::Place place = placeOf(box);
    if (kept.holdsPixels() && kept.contentStamp_ == *contentStamp && kept.place_ == place &&
        kept.adjustment_ == adjustment) {
        kept.touch();
        pushLayer({cr_, cairo_surface_reference(kept.surface_), box, LayerKind::reused, &kept,
                   contentStamp, place},
                  nowhere());
        return false;
    }
    cairo_surface_t* surface = clearSurface(kept.surface_, box);
    cairo_t* context = contextFor(surface, box);
    pushLayer({cr_, surface, box, surface ? LayerKind::kept : LayerKind::plain, &kept, contentStamp,
               place},
              context);
    return true;
}

void Canvas::endLayer(const LayerEffects& effects) {
    if (layers_.empty() || layers_.back().kind == LayerKind::drawing ||
        layers_.back().kind == LayerKind::drawingKept) {
        return;
    }
    const bool drawn = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    Layer layer = popLayer();
    if (layer.adopted && !effects.shadow && effects.adjustment.isIdentity()) {
        // Only a kept drawing was put into the layer: it goes down in the layer's place.
        beforeDrawing();
        composite(Layer(layer.parent, layer.adopted, layer.adoptedBox), effects);
    } else if (layer.kind == LayerKind::plain && !layer.cleared && !layer.adopted) {
        // Nothing was drawn into the layer: putting it down changes nothing.
    } else if (layer.kind == LayerKind::reused) {
        beforeDrawing();
        composite(layer, effects);
    } else if (layer.surface && drawn) {
        beforeDrawing();
        fillIn(layer);
        cairo_surface_flush(layer.surface);
        adjustColors(layer.surface, effects.adjustment);
        if (layer.kind == LayerKind::kept) {
            layer.kept->keep(layer.surface, layer.place, *layer.contentStamp, effects.adjustment);
        }
        composite(layer, effects);
    }
    cairo_surface_destroy(layer.adopted);
    if (layer.kind == LayerKind::plain) {
        SurfacePool::shared().release(layer.surface);
    } else {
        cairo_surface_destroy(layer.surface);
    }
}

// The kept layer that holds the layer's pixels; none for a layer whose pixels are not kept.
KeptLayer* Canvas::keptHolding(const Layer& layer) {
    KeptLayer* kept = layer.kept;
    return kept && layer.kind != LayerKind::plain && kept->surface_ == layer.surface ? kept
                                                                                     : nullptr;
}

// The layer's alpha blurred: kept with a kept layer, so that a layer put down again does not
// blur (or compare) its alpha again.
cairo_surface_t* Canvas::shadowMask(const Layer& layer, double sigma) {
    KeptLayer* kept = keptHolding(layer);
    if (!kept) {
        return ShadowMasks::shared().blurredAlpha(layer.surface, sigma);
    }
    auto& masks = ShadowMasks::shared();
    if (kept->mask_ && kept->maskSigma_ == sigma) {
        if (kept->maskCurrent_) {
            return cairo_surface_reference(kept->mask_);
        }
        // Drawn anew: the mask follows where the alpha changed.
        if (cairo_surface_t* mask =
                masks.blurredAgain(layer.surface, sigma, kept->mask_, kept->maskAlpha_)) {
            kept->keepMask(mask, sigma, kept->maskAlpha_);
            return mask;
        }
    }
    cairo_surface_t* mask = masks.blurredAlpha(layer.surface, sigma);
    if (mask) {
        kept->keepMask(mask, sigma, masks.lastAlpha());
    }
    return mask;
}

// The coverage of the path over the layer's box, in the layer's device space: kept with a kept
// layer while the path and the layer's place stay the same.
cairo_surface_t* Canvas::fillMask(const Layer& layer, const graphics::Path& path, bool evenOdd) {
    KeptLayer* kept = keptHolding(layer);
    if (kept) {
        if (cairo_surface_t* mask = kept->keptFillMask(path, evenOdd, layer.place)) {
            return mask;
        }
    }
    cairo_surface_t* mask =
        cairo_image_surface_create(CAIRO_FORMAT_A8, layer.box.width(), layer.box.height());
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return nullptr;
    }
    cairo_t* cr = contextFor(mask, layer.box);
    setPathOn(cr, path);
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    if (kept) {
        kept->keepFillMask(mask, path, evenOdd, layer.place);
    }
    return mask;
}

// Where the layer's pixels are all opaque: kept with a kept layer.
PixelBox Canvas::opaqueBox(const Layer& layer) {
    KeptLayer* kept = keptHolding(layer);
    if (!kept) {
        return findOpaqueBox(layer.surface, layer.box);
    }
    if (!kept->opaqueFound_) {
        kept->opaque_ = findOpaqueBox(layer.surface, layer.box);
        kept->opaqueFound_ = true;
    }
    return kept->opaque_;
}

void Canvas::composite(const Layer& layer, const LayerEffects& effects) {
    cairo_surface_t* surface = layer.surface;
    cairo_save(cr_);
    if (const auto& within = effects.putDownWithin) {
        clipToPixels(*within);
    }
    if (effects.shadow && effects.shadow->color.alpha > 0) {
        // The layer's alpha, blurred, filled with the shadow colour at the offset. Offset and
        // radius scale with the drawing, like the content that casts the shadow.
        double dx = effects.shadow->x, dy = effects.shadow->y;
        cairo_user_to_device_distance(cr_, &dx, &dy);
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        const double scale = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
        cairo_surface_t* mask = shadowMask(layer, effects.shadow->radius * 0.5 * scale);
        if (mask) {
            cairo_save(cr_);
            cairo_identity_matrix(cr_);
            // Under the content's opaque pixels, put down over it at full opacity, the shadow
            // does not show: it is not put down there.
            const PixelBox hidden = effects.opacity >= 1 &&
                                            effects.blendMode == graphics::BlendMode::normal &&
                                            !effects.maskPath
                                        ? opaqueBox(layer)
                                        : PixelBox{};
            if (!hidden.isEmpty()) {
                const double mx = std::floor(layer.box.x0 + dx), my = std::floor(layer.box.y0 + dy);
                cairo_new_path(cr_);
                cairo_rectangle(cr_, mx, my, layer.box.width() + 1, layer.box.height() + 1);
                cairo_rectangle(cr_, hidden.x0, hidden.y0, hidden.width(), hidden.height());
                cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_clip(cr_);
            }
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
    if (effects.maskPath && !effects.maskStroke && effects.opacity >= 1) {
        // Through the path's coverage, rasterised once while the path and place stay.
        if (cairo_surface_t* mask = fillMask(layer, *effects.maskPath, effects.maskEvenOdd)) {
            cairo_identity_matrix(cr_);
            cairo_mask_surface(cr_, mask, 0, 0);
            cairo_surface_destroy(mask);
        }
    } else if (effects.maskPath) {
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
    drawnInto();
}

KeptDrawing Canvas::beginKeptDrawing(KeptLayer& kept, const std::vector<graphics::Rect>* changed) {
    if (!targetUntouched_ || clipped_ || unclipped_) {
        return KeptDrawing::direct;
    }
    // Unclipped by anything from before the canvas too: the clip is the whole target.
    const PixelBox box = layerBox(std::nullopt);
    if (box != targetBox()) {
        return KeptDrawing::direct;
    }
    if (box.isEmpty() || bytesOf(box) > KeptLayer::kLargestKept) {
        return KeptDrawing::direct;
    }
    const KeptLayer::Place place = placeOf(box);
    if (changed && kept.holdsPixels() && kept.place_ == place && !kept.readsItsTarget_) {
        kept.touch();
        cairo_surface_t* surface = cairo_surface_reference(kept.surface_);
        if (changed->empty()) {
            pushLayer({cr_, surface, box, LayerKind::drawingKept, &kept, std::nullopt, place},
                      nowhere());
            return KeptDrawing::kept;
        }
        cairo_t* context = contextFor(surface, box);
        unclipped_ = cairo_create(unbounded());
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        cairo_set_matrix(unclipped_, &m);
        pushLayer({cr_, surface, box, LayerKind::drawing, &kept, std::nullopt, place}, context);
        keptParts_ = partsOf(*changed, box);
        targetUntouched_ = false;
        clipped_ = true;
        return KeptDrawing::changed;
    }
    cairo_surface_t* surface = clearSurface(kept.surface_, box);
    if (!surface) {
        return KeptDrawing::direct;
    }
    kept.readsItsTarget_ = false;
    cairo_t* context = contextFor(surface, box);
    pushLayer({cr_, surface, box, LayerKind::drawing, &kept, std::nullopt, place}, context);
    return KeptDrawing::whole;
}

// The changed rectangles in whole pixels of the box, those that overlap joined into the box
// around them: parts that do not overlap, so that each pixel is drawn once.
std::vector<PixelBox> Canvas::partsOf(const std::vector<graphics::Rect>& changed,
                                      const PixelBox& box) const {
    std::vector<PixelBox> parts;
    for (const auto& r : changed) {
        PixelBox part = deviceBox(r.minX(), r.minY(), r.maxX(), r.maxY()).intersection(box);
        for (auto it = parts.begin(); !part.isEmpty() && it != parts.end();) {
            if (part.intersection(*it).isEmpty()) {
                ++it;
                continue;
            }
            part = {std::min(part.x0, it->x0), std::min(part.y0, it->y0), std::max(part.x1, it->x1),
                    std::max(part.y1, it->y1)};
            parts.erase(it);
            it = parts.begin(); // the larger part may meet one passed over
        }
        if (!part.isEmpty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// Clips to the device pixels of the boxes, whatever the drawing's transform.
void Canvas::clipToPixels(const std::vector<PixelBox>& boxes) {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    cairo_identity_matrix(cr_);
    cairo_new_path(cr_);
    for (const auto& box : boxes) {
        cairo_rectangle(cr_, box.x0, box.y0, box.width(), box.height());
    }
    cairo_clip(cr_);
    cairo_set_matrix(cr_, &m);
}

void Canvas::drawKeptParts(const std::function<void(const graphics::Rect&)>& draw) {
    for (const PixelBox& part : std::exchange(keptParts_, {})) {
        // Drawn unclipped into a surface a little larger than the part, then copied in: cairo
        // cuts a shape at a clip or at the edge of its target, and the pixels along the cut
        // can come out a level apart from the whole drawing's.
        const PixelBox around{part.x0 - kPartMargin, part.y0 - kPartMargin, part.x1 + kPartMargin,
                              part.y1 + kPartMargin};
        cairo_surface_t* scratch = SurfacePool::shared().acquire(around.width(), around.height());
        cairo_t* keptContext = std::exchange(cr_, contextFor(scratch, around));
        double x0 = part.x0, y0 = part.y0, x1 = part.x1, y1 = part.y1;
        cairo_device_to_user(cr_, &x0, &y0);
        cairo_device_to_user(cr_, &x1, &y1);
        draw(graphics::Rect::make(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0),
                                  std::abs(y1 - y0)));
        cairo_destroy(std::exchange(cr_, keptContext));
        // The part's whole pixels, put in place of the kept ones: an exact copy (cleared when no
        // scratch surface could be made).
        cairo_save(cr_);
        clipToPixels({part});
        cairo_identity_matrix(cr_);
        cairo_set_operator(cr_, scratch ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_CLEAR);
        if (scratch) {
            cairo_set_source_surface(cr_, scratch, 0, 0);
        }
        cairo_paint(cr_);
        cairo_restore(cr_);
        SurfacePool::shared().release(scratch);
    }
}

// The kept drawing being drawn, taken off the stack with the context its parts drew beside;
// none when the innermost layer is another kind.
std::optional<Canvas::Layer> Canvas::popKeptDrawing() {
    if (layers_.empty() || (layers_.back().kind != LayerKind::drawing &&
                            layers_.back().kind != LayerKind::drawingKept)) {
        return std::nullopt;
    }
    Layer layer = popLayer();
    if (unclipped_) {
        cairo_destroy(unclipped_);
        unclipped_ = nullptr;
    }
    return layer;
}

void Canvas::endKeptDrawing() {
    const auto popped = popKeptDrawing();
    if (!popped) {
        return;
    }
    const Layer& layer = *popped;
    cairo_surface_flush(layer.surface);
    if (layer.kind == LayerKind::drawing) {
        layer.kept->keep(layer.surface, layer.place, 0, {});
    }
    // The target holds nothing here yet, and no clip narrows: a copy is what drawing gives.
    // Into a layer nothing was drawn into, not even that: the layer stands for the pixels
    // until something else is drawn into it.
    Layer* parent = layers_.empty() ? nullptr : &layers_.back();
    if (parent && parent->kind == LayerKind::plain && parent->surface && !parent->cleared &&
        !parent->adopted) {
        parent->adopted = layer.surface;
        parent->adoptedBox = layer.box;
    } else {
        beforeDrawing();
        putDown(cr_, layer.surface, layer.box);
        cairo_surface_destroy(layer.surface);
    }
    drawnInto();
}

void Canvas::dropKeptDrawing() {
    const auto layer = popKeptDrawing();
    if (!layer) {
        return;
    }
    cairo_surface_destroy(layer->surface);
    layer->kept->clear();
}

} // namespace platform::render
