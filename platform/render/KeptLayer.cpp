/*
 * Tracks every KeptLayer that holds pixels in one registry: a most-recently-used list and the
 * total bytes of their surfaces, masks and alpha copies. Each change to a layer's buffers first
 * subtracts the old sizes from the total, then adds the new. touch() moves the layer to the front
 * and clears the least recently used other layers until the total fits kByteBudget; the touched
 * layer stays even when it alone passes the budget.
 */
#include "platform/render/KeptLayer.hpp"

#include <cairo.h>

namespace platform::render {

namespace {

// Every layer that holds pixels, the most recently used first, and what they hold together.
struct Registry {
    std::list<KeptLayer*> used;
    size_t bytes = 0;
};

Registry& registry() {
    // Allocated and never deleted, so layers destroyed during static teardown still find it.
    static auto* kept = new Registry();
    return *kept;
}

size_t bytesOf(cairo_surface_t* surface) {
    return surface ? static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
                         static_cast<size_t>(cairo_image_surface_get_height(surface))
                   : 0;
}

} // namespace

KeptLayer::~KeptLayer() {
    clear();
}

size_t KeptLayer::byteCount() const {
    return bytesOf(surface_) + bytesOf(mask_) + maskAlpha_.size() + bytesOf(fillMask_);
}

size_t KeptLayer::totalByteCount() {
    return registry().bytes;
}

void KeptLayer::clear() {
    auto& kept = registry();
    // Subtracted before anything is released, because byteCount() reads the buffers that are about
    // to go.
    kept.bytes -= byteCount();
    if (listed_) {
        kept.used.erase(used_);
        listed_ = false;
    }
    cairo_surface_destroy(surface_);
    cairo_surface_destroy(mask_);
    cairo_surface_destroy(fillMask_);
    surface_ = nullptr;
    mask_ = nullptr;
    fillMask_ = nullptr;
    fillMaskPath_ = {};
    maskSigma_ = 0;
    // Swapping with an empty vector frees the capacity as well as the contents.
    std::vector<uint8_t>().swap(maskAlpha_);
    maskCurrent_ = false;
    sigma_ = 0;
    opaqueFound_ = false;
    readsItsTarget_ = false;
}

void KeptLayer::touch() {
    auto& kept = registry();
    if (listed_) {
        kept.used.splice(kept.used.begin(), kept.used, used_);
    } else {
        kept.used.push_front(this);
        used_ = kept.used.begin();
        listed_ = true;
    }
    // Each clear() removes the last entry from the list, so the loop ends, at the latest when only
    // this layer is left.
    while (kept.bytes > kByteBudget && kept.used.back() != this) {
        kept.used.back()->clear();
    }
}

void KeptLayer::keep(cairo_surface_t* surface, const Place& place, uint64_t contentStamp,
                     const ColorAdjustment& adjustment) {
    // A new surface drops the old pixels, masks and flags, then counts its own bytes. The layer
    // holds its own reference, and the caller keeps theirs.
    if (surface != surface_) {
        cairo_surface_reference(surface);
        clear();
        surface_ = surface;
        registry().bytes += bytesOf(surface_);
    } else {
        maskCurrent_ = false; // kept, to blur again only where the new pixels' alpha differs
    }
    place_ = place;
    contentStamp_ = contentStamp;
    adjustment_ = adjustment;
    opaqueFound_ = false;
    touch();
}

void KeptLayer::keepMask(cairo_surface_t* mask, double sigma, const std::vector<uint8_t>& alpha) {
    if (!surface_) {
        return;
    }
    auto& kept = registry();
    // Old mask bytes are taken out here and the new ones added below, so the total holds even when
    // the same buffers are passed back.
    kept.bytes -= bytesOf(mask_) + maskAlpha_.size();
    if (mask != mask_) {
        cairo_surface_destroy(mask_);
        mask_ = cairo_surface_reference(mask);
    }
    // The alpha vector may be this layer's own; assigning it to itself is skipped.
    if (&alpha != &maskAlpha_) {
        maskAlpha_.assign(alpha.begin(), alpha.end());
    }
    maskSigma_ = sigma;
    maskCurrent_ = true;
    kept.bytes += bytesOf(mask_) + maskAlpha_.size();
    touch();
}

cairo_surface_t* KeptLayer::keptFillMask(const graphics::Path& path, bool evenOdd,
                                         const Place& place) const {
    // A fill mask is reused only when the path, fill rule and place all match. The returned
    // reference belongs to the caller.
    if (!fillMask_ || fillMaskEvenOdd_ != evenOdd || fillMaskPlace_ != place ||
        fillMaskPath_ != path) {
        return nullptr;
    }
    return cairo_surface_reference(fillMask_);
}

void KeptLayer::keepFillMask(cairo_surface_t* mask, const graphics::Path& path, bool evenOdd,
                             const Place& place) {
    // Masks are kept only next to layer pixels, so clear() drops them with the layer.
    if (!surface_) {
        return;
    }
    auto& kept = registry();
    kept.bytes -= bytesOf(fillMask_);
    cairo_surface_destroy(fillMask_);
    fillMask_ = cairo_surface_reference(mask);
    fillMaskPath_ = path;
    fillMaskEvenOdd_ = evenOdd;
    fillMaskPlace_ = place;
    kept.bytes += bytesOf(fillMask_);
    touch();
}

} // namespace platform::render
