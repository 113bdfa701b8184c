/*
 * Recycles ARGB32 image surfaces between frames. acquire() takes the first idle surface of the
 * asked size from a list ordered most recently released first, or creates one. release() puts a
 * surface at the front and destroys surfaces from the back until both the count and byte limits
 * hold. bytes_ stays equal to the summed stride times height of the idle list, because every push
 * and every removal adjusts it.
 */
#include "platform/render/SurfacePool.hpp"

#include <cairo.h>
#include <cstring>

namespace platform::render {

namespace {

size_t bytesOf(cairo_surface_t* surface) {
    return static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
           static_cast<size_t>(cairo_image_surface_get_height(surface));
}

} // namespace

SurfacePool& SurfacePool::shared() {
    static auto* pool = new SurfacePool();
    return *pool;
}

cairo_surface_t* SurfacePool::acquire(int width, int height, bool clear) {
    // The first match from the front is the most recently released surface of that size.
    for (auto it = idle_.begin(); it != idle_.end(); ++it) {
        cairo_surface_t* s = *it;
        if (cairo_image_surface_get_width(s) == width &&
            cairo_image_surface_get_height(s) == height) {
            idle_.erase(it);
            bytes_ -= bytesOf(s);
            if (clear) {
                cairo_surface_flush(s);
                std::memset(cairo_image_surface_get_data(s), 0, bytesOf(s));
                cairo_surface_mark_dirty(s);
            }
            // A caller may have moved the origin, so it is reset to match a freshly created
            // surface.
            cairo_surface_set_device_offset(s, 0, 0);
            return s;
        }
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

void SurfacePool::release(cairo_surface_t* surface) {
    if (!surface) {
        return;
    }
    // A surface another holder still references cannot be handed out again. One larger than the
    // whole budget would only evict everything and then itself.
    if (cairo_surface_get_reference_count(surface) != 1 || bytesOf(surface) > kByteBudget) {
        cairo_surface_destroy(surface);
        return;
    }
    idle_.push_front(surface);
    bytes_ += bytesOf(surface);
    // Evicts from the back, the least recently released, until both limits hold.
    while (idle_.size() > kMaxIdle || bytes_ > kByteBudget) {
        bytes_ -= bytesOf(idle_.back());
        cairo_surface_destroy(idle_.back());
        idle_.pop_back();
    }
}

} // namespace platform::render
