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
    // The longest side, in pixels, cairo can make.
    static constexpr int kMaxSide = 32767;

    Image() = default;
    // A transparent picture of the given size in pixels. A size cairo cannot hold (more than
    // 32767 pixels a side) or memory cannot hold gives an invalid image that says why.
    Image(int pixelWidth, int pixelHeight, double scale = 1);
    // A picture covering `size` points at the scale (sides rounded up); an invalid image
    // that says why when a side would pass kMaxSide pixels, however large or infinite.
    static Image ofSize(graphics::Size size, double scale);
    // Like ofSize, with pixels left as memory had them, for a caller that writes every pixel
    // before reading any: it saves clearing a large picture that is drawn over at once. The
    // memory is that of an earlier such picture let go, where one is kept (PixelMemory).
    static Image ofSizeUncleared(graphics::Size size, double scale);
    // The invalid image, saying why, that a picture of `width` x `height` pixels at the scale
    // would be for being too large (more than kMaxSide a side); nothing when it is not.
    static std::optional<Image> refuseOversized(double width, double height, double scale);
    // Takes a reference to an existing image surface.
    static Image wrap(cairo_surface_t* surface, double scale);
    // A PNG file's picture (a regular file only, never waited on: readPng says more); nothing
    // when it cannot be read.
    static std::optional<Image> readPNG(const std::string& path, double scale = 1);
    // Writes the picture with fast compression; without alpha when every pixel is opaque.
    bool writePNG(const std::string& path) const;

    bool isValid() const { return surface_ != nullptr; }
    // Why the image could not be made; empty for a valid one.
    const std::string& error() const { return error_; }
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
    // Whether another image shares these pixels.
    bool sharesPixels() const { return surface_.use_count() > 1; }
    // The stored (premultiplied) pixels of a row, for loops over whole rows; the caller
    // flushes the surface before and marks it dirty after.
    uint32_t* row(int y) const;

private:
    void adopt(cairo_surface_t* surface, int width, int height);

    std::shared_ptr<cairo_surface_t> surface_;
    double scale_ = 1;
    std::string error_;
};

} // namespace platform::render
