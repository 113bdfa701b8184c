#include "platform/render/Image.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace platform::render {

namespace {

std::shared_ptr<cairo_surface_t> own(cairo_surface_t* surface) {
    return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
}

} // namespace

Image::Image(int pixelWidth, int pixelHeight, double scale)
    : surface_(own(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, pixelWidth),
                                              std::max(1, pixelHeight)))),
      scale_(scale) {}

Image Image::wrap(cairo_surface_t* surface, double scale) {
    Image image;
    image.surface_ = own(cairo_surface_reference(surface));
    image.scale_ = scale;
    return image;
}

std::optional<Image> Image::readPNG(const std::string& path, double scale) {
    cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(loaded);
        return std::nullopt;
    }
    // Normalise to ARGB32 so pixel access is uniform.
    Image image(cairo_image_surface_get_width(loaded), cairo_image_surface_get_height(loaded),
                scale);
    cairo_t* cr = cairo_create(image.surface());
    cairo_set_source_surface(cr, loaded, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(loaded);
    return image;
}

bool Image::writePNG(const std::string& path) const {
    return surface_ &&
           cairo_surface_write_to_png(surface_.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

int Image::pixelWidth() const {
    return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}

int Image::pixelHeight() const {
    return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}

Pixel Image::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) {
        return {};
    }
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    const uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    const uint8_t a = v >> 24;
    if (a == 0) {
        return {};
    }
    auto unpremultiply = [a](uint32_t c) {
        return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return {unpremultiply((v >> 16) & 0xFF), unpremultiply((v >> 8) & 0xFF),
            unpremultiply(v & 0xFF), a};
}

Pixel Image::pixelAt(graphics::Point point) const {
    return pixel(static_cast<int>(std::floor(point.x * scale_)),
                 static_cast<int>(std::floor(point.y * scale_)));
}

void Image::setPixel(int x, int y, Pixel p) {
    if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) {
        return;
    }
    cairo_surface_flush(surface_.get());
    unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    auto premultiply = [&p](uint8_t c) { return static_cast<uint32_t>((c * p.alpha + 127) / 255); };
    *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) =
        (static_cast<uint32_t>(p.alpha) << 24) | (premultiply(p.red) << 16) |
        (premultiply(p.green) << 8) | premultiply(p.blue);
    cairo_surface_mark_dirty(surface_.get());
}

Image Image::copy() const {
    Image other(pixelWidth(), pixelHeight(), scale_);
    if (surface_) {
        cairo_t* cr = cairo_create(other.surface());
        cairo_set_source_surface(cr, surface_.get(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return other;
}

} // namespace platform::render
