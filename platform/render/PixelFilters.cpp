#include "platform/render/PixelFilters.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform::render {

namespace {

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// One pass of a box blur of the given radius along a row or column of `count` pixels.
void boxPass(uint8_t* data, int count, int step, int radius, int channels,
             std::vector<uint32_t>& line) {
    line.resize(static_cast<size_t>(count) * channels);
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c) {
            line[i * channels + c] = data[i * step + c];
        }
    }
    const int width = 2 * radius + 1;
    for (int c = 0; c < channels; ++c) {
        uint32_t sum = 0;
        for (int i = 0; i <= radius && i < count; ++i) {
            sum += line[i * channels + c];
        }
        for (int i = 0; i < count; ++i) {
            data[i * step + c] = static_cast<uint8_t>(sum / width);
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0) {
                sum -= line[out * channels + c];
            }
            if (in < count) {
                sum += line[in * channels + c];
            }
        }
    }
}

// The pixels of an image surface, flushed for reading and writing.
struct Pixels {
    unsigned char* data;
    int width;
    int height;
    int stride;

    explicit Pixels(cairo_surface_t* surface)
        : data((cairo_surface_flush(surface), cairo_image_surface_get_data(surface))),
          width(cairo_image_surface_get_width(surface)),
          height(cairo_image_surface_get_height(surface)),
          stride(cairo_image_surface_get_stride(surface)) {}
};

} // namespace

void adjustColors(cairo_surface_t* surface, const ColorAdjustment& a) {
    if (a.isIdentity() || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    const Pixels pixels(surface);
    unsigned char* data = pixels.data;
    const int w = pixels.width, h = pixels.height, stride = pixels.stride;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = row[x];
            const double alpha = (v >> 24) / 255.0;
            if (alpha == 0) {
                continue;
            }
            double r = ((v >> 16) & 0xFF) / 255.0 / alpha;
            double g = ((v >> 8) & 0xFF) / 255.0 / alpha;
            double b = (v & 0xFF) / 255.0 / alpha;
            double outAlpha = alpha * a.multiply.alpha;
            r *= a.multiply.red;
            g *= a.multiply.green;
            b *= a.multiply.blue;
            r += a.brightness;
            g += a.brightness;
            b += a.brightness;
            r = (r - 0.5) * a.contrast + 0.5;
            g = (g - 0.5) * a.contrast + 0.5;
            b = (b - 0.5) * a.contrast + 0.5;
            const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            r = luma + (r - luma) * a.saturation;
            g = luma + (g - luma) * a.saturation;
            b = luma + (b - luma) * a.saturation;
            outAlpha = clamp01(outAlpha);
            auto channel = [outAlpha](double c) {
                return static_cast<uint32_t>(std::lround(clamp01(c) * outAlpha * 255));
            };
            row[x] = (static_cast<uint32_t>(std::lround(outAlpha * 255)) << 24) |
                     (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    }
    cairo_surface_mark_dirty(surface);
}

void blur(cairo_surface_t* surface, double sigma) {
    if (sigma <= 0.25 || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    const Pixels pixels(surface);
    unsigned char* data = pixels.data;
    const int w = pixels.width, h = pixels.height, stride = pixels.stride;
    const int channels = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8 ? 1 : 4;
    // Three box blurs of this width approach a Gaussian of deviation sigma.
    const int boxWidth =
        std::max(1, static_cast<int>(std::lround(std::sqrt(4 * sigma * sigma + 1))));
    const int radius = std::max(1, boxWidth / 2);
    std::vector<uint32_t> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            boxPass(data + y * stride, w, channels, radius, channels, line);
        }
        for (int x = 0; x < w; ++x) {
            boxPass(data + x * channels, h, stride, radius, channels, line);
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace platform::render
