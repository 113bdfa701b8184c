/*
 * Caches blur results for ARGB32 image surfaces, matched by their exact input pixels. Rows reads a
 * flushed surface's buffer. pack copies its rows without stride padding into a vector, holds
 * compares the rows with such a vector, and unpack writes one back. blur looks up an entry by size
 * and rounded deviation whose stored input matches the pixels. On a hit it copies the stored
 * output in; otherwise it blurs and stores the before and after copies.
 */
#include "platform/render/BlurredCopies.hpp"

#include "platform/render/PixelFilters.hpp"

#include <cairo.h>
#include <cmath>
#include <cstring>

namespace platform::render {

namespace {

// The pixels of an ARGB32 image surface, flushed for reading and writing.
struct Rows {
    unsigned char* data;
    int width;
    int height;
    ptrdiff_t stride;

    size_t rowBytes() const { return static_cast<size_t>(width) * 4; }
    unsigned char* row(int y) const { return data + y * stride; }

    // The comma operator flushes pending drawing before the data pointer is read.
    explicit Rows(cairo_surface_t* surface)
        : data((cairo_surface_flush(surface), cairo_image_surface_get_data(surface))),
          width(cairo_image_surface_get_width(surface)),
          height(cairo_image_surface_get_height(surface)),
          stride(cairo_image_surface_get_stride(surface)) {}
};

// Compares row by row because the surface stride may exceed width times four, while packed rows
// carry no padding.
bool holds(const Rows& rows, const std::vector<uint8_t>& packed) {
    const size_t n = rows.rowBytes();
    for (int y = 0; y < rows.height; ++y) {
        if (std::memcmp(rows.row(y), packed.data() + y * n, n) != 0) {
            return false;
        }
    }
    return true;
}

void pack(const Rows& rows, std::vector<uint8_t>& packed) {
    const size_t n = rows.rowBytes();
    packed.resize(n * static_cast<size_t>(rows.height));
    for (int y = 0; y < rows.height; ++y) {
        std::memcpy(packed.data() + y * n, rows.row(y), n);
    }
}

void unpack(const std::vector<uint8_t>& packed, const Rows& rows) {
    const size_t n = rows.rowBytes();
    for (int y = 0; y < rows.height; ++y) {
        std::memcpy(rows.row(y), packed.data() + y * n, n);
    }
}

} // namespace

BlurredCopies& BlurredCopies::shared() {
    static auto* copies = new BlurredCopies();
    return *copies;
}

void BlurredCopies::blur(cairo_surface_t* surface, double sigma) {
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        // Surfaces that cannot be read as ARGB32 pixels are blurred directly and never cached.
        render::blur(surface, sigma);
        return;
    }
    const Rows rows(surface);
    if (!rows.data || rows.width <= 0 || rows.height <= 0) {
        return;
    }
    // Sigma in 1/256 pixel, rounded: sigma 2.5 gives 640, so deviations that round alike share
    // entries.
    const Key key{rows.width, rows.height, std::llround(sigma * 256)};
    if (const auto* after =
            copies_.find(key, [&](const auto& before) { return holds(rows, before); })) {
        unpack(*after, rows);
        // Tells cairo the pixels were written directly, so it drops anything it derived from the
        // old ones.
        cairo_surface_mark_dirty(surface);
        return;
    }
    // Counts both copies: a 2048×2048 surface needs 2 × 8192 × 2048 bytes = 32 MiB, which equals
    // the budget and is not over it, so it is still kept.
    if (2 * rows.rowBytes() * static_cast<size_t>(rows.height) > kByteBudget) {
        render::blur(surface, sigma); // too large to keep: kept, it would push out all else
        return;
    }
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
    pack(rows, before);
    render::blur(surface, sigma);
    pack(rows, after);
    const size_t bytes = before.size() + after.size();
    copies_.insert(key, std::move(before), std::move(after), bytes);
}

} // namespace platform::render
