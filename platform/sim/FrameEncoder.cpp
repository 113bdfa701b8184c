/*
 * Samples a picture at the frame layout's size, nearest pixel first, into one shared array. From
 * that array it builds a full-size luma plane and a half-size interleaved chroma plane with the
 * BT.709 weights. It then wraps the two planes, luma first, in a shared pixel buffer.
 */
#include "platform/sim/FrameEncoder.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::sim {

namespace {

constexpr double kRed = 0.2126, kGreen = 0.7152, kBlue = 0.0722;

uint8_t clampByte(double value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// The picture's pixel nearest to the frame's pixel (x, y).
render::Pixel sample(const render::Image& picture, const FrameLayout& layout, int x, int y) {
    // The product is taken in 64 bits and the min keeps the index inside the picture: a 300-wide
    // frame over a 100-wide picture maps x 299 to 99.
    const int px = std::min(picture.pixelWidth() - 1,
                            static_cast<int>(int64_t{x} * picture.pixelWidth() / layout.width));
    const int py = std::min(picture.pixelHeight() - 1,
                            static_cast<int>(int64_t{y} * picture.pixelHeight() / layout.height));
    return picture.pixel(px, py);
}

capture::Plane lumaPlane(const std::vector<render::Pixel>& pixels, const FrameLayout& layout) {
    capture::Plane plane{layout.width, layout.height, layout.width + layout.rowPadding, {}};
    // Each row is width plus rowPadding bytes, and padding bytes start as paddingByte; width 4
    // with padding 12 puts rows 16 bytes apart.
    plane.bytes.assign(plane.bytesPerRow * layout.height, layout.paddingByte);
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            const auto& p = pixels[size_t(y) * layout.width + x];
            plane.bytes[y * plane.bytesPerRow + x] = lumaOf(p.red, p.green, p.blue);
        }
    }
    if (layout.shortLumaPlane) {
        plane.bytes.pop_back();
    }
    return plane;
}

// Cb and Cr interleaved, each the mean of a 2x2 block.
capture::Plane chromaPlane(const std::vector<render::Pixel>& pixels, const FrameLayout& layout) {
    // Rounds up so an odd side still gets a sample: width 5 gives 3 columns, the last averaging
    // only x 4, which is why n counts just the pixels summed.
    const int w = (layout.width + 1) / 2, h = (layout.height + 1) / 2;
    capture::Plane plane{w, h, size_t(w) * 2, std::vector<uint8_t>(size_t(w) * 2 * h)};
    for (int cy = 0; cy < h; ++cy) {
        for (int cx = 0; cx < w; ++cx) {
            double r = 0, g = 0, b = 0;
            int n = 0;
            for (int y = cy * 2; y < std::min(cy * 2 + 2, layout.height); ++y) {
                for (int x = cx * 2; x < std::min(cx * 2 + 2, layout.width); ++x, ++n) {
                    const auto& p = pixels[size_t(y) * layout.width + x];
                    r += p.red, g += p.green, b += p.blue;
                }
            }
            r /= n, g /= n, b /= n;
            const double luma = kRed * r + kGreen * g + kBlue * b;
            // Pure red gives luma 54.2, Cb 128 − 29.2 ≈ 99 and Cr 128 + 127.5 = 255.5, which is
            // clamped to 255 before rounding.
            plane.bytes[cy * plane.bytesPerRow + cx * 2] = clampByte(128 + (b - luma) / 1.8556);
            plane.bytes[cy * plane.bytesPerRow + cx * 2 + 1] = clampByte(128 + (r - luma) / 1.5748);
        }
    }
    return plane;
}

} // namespace

uint8_t lumaOf(uint8_t red, uint8_t green, uint8_t blue) {
    return clampByte(kRed * red + kGreen * green + kBlue * blue);
}

capture::PixelBufferPtr encodeFrame(const render::Image& picture, const FrameLayout& layout) {
    std::vector<render::Pixel> pixels(size_t(layout.width) * layout.height);
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            pixels[size_t(y) * layout.width + x] = sample(picture, layout, x, y);
        }
    }
    std::vector<capture::Plane> planes;
    planes.push_back(lumaPlane(pixels, layout));
    planes.push_back(chromaPlane(pixels, layout));
    return std::make_shared<capture::PixelBuffer>(layout.width, layout.height, std::move(planes));
}

} // namespace platform::sim
