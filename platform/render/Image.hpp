#pragma once

#include "platform/graphics/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render {

// One pixel as stored colour components from 0 to 255, not premultiplied.
struct Pixel {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
    bool operator==(const Pixel&) const = default;
};

// A picture in memory: 32-bit pixels with alpha, and the number of pixels per point.
// Copies share the pixels.
class Image {
public:
    Image() = default;
    // A transparent picture of the given size in pixels.
    Image(int pixelWidth, int pixelHeight, double scale = 1);
    // Takes a reference to an existing image surface.
    static Image wrap(cairo_surface_t* surface, double scale);
    static std::optional<Image> readPNG(const std::string& path, double scale = 1);
    bool writePNG(const std::string& path) const;

    bool isValid() const { return surface_ != nullptr; }
    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return scale_; }
    graphics::Size size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

    Pixel pixel(int x, int y) const;
    // The pixel under a point (in points, from the top-left corner).
    Pixel pixelAt(graphics::Point point) const;
    void setPixel(int x, int y, Pixel pixel);
    // A deep copy, for changing pixels without touching the original.
    Image copy() const;

    cairo_surface_t* surface() const { return surface_.get(); }

private:
    std::shared_ptr<cairo_surface_t> surface_;
    double scale_ = 1;
};

} // namespace platform::render
