#pragma once

#include <cairo.h>
#include <cstddef>
#include <cstring>

namespace platform::render {

// Whether two image surfaces of the same format hold the same pixels, row by row (the bytes
// past each row's pixels are not compared). Surfaces of different sizes are not the same.
inline bool samePixels(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int h = cairo_image_surface_get_height(a);
    const int w = cairo_image_surface_get_width(a);
    if (h != cairo_image_surface_get_height(b) || w != cairo_image_surface_get_width(b)) {
        return false;
    }
    const size_t bytesPerPixel = cairo_image_surface_get_format(a) == CAIRO_FORMAT_A8 ? 1 : 4;
    for (int y = 0; y < h; ++y) {
        if (std::memcmp(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a),
                        cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b),
                        static_cast<size_t>(w) * bytesPerPixel) != 0)
            return false;
    }
    return true;
}

} // namespace platform::render
