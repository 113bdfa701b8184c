#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::capture {

// One plane of a picture in memory: `height` rows of `bytesPerRow` bytes, of which the first
// `width` samples are the picture and the rest is padding.
struct Plane {
    int width = 0;
    int height = 0;
    size_t bytesPerRow = 0;
    std::vector<uint8_t> bytes;
};

// A captured picture: 8-bit bi-planar 4:2:0 (plane 0 luma, one byte a pixel; plane 1 chroma,
// Cb and Cr interleaved at half the size each way). Read only while locked, as a frame's
// buffer may be reused by its producer otherwise.
class PixelBuffer {
public:
    PixelBuffer(int width, int height, std::vector<Plane> planes)
        : width_(width), height_(height), planes_(std::move(planes)) {}

    int width() const { return width_; }
    int height() const { return height_; }
    size_t planeCount() const { return planes_.size(); }

    // The plane's first byte, or none for a plane the buffer does not have or that holds no
    // bytes.
    const uint8_t* baseAddressOfPlane(size_t plane) const;
    size_t bytesPerRowOfPlane(size_t plane) const;
    int heightOfPlane(size_t plane) const;
    // How many bytes the plane really holds (a producer's fault may leave it short).
    size_t dataSizeOfPlane(size_t plane) const;

    void lockBaseAddress() const;
    void unlockBaseAddress() const;
    bool isLocked() const { return locks_ > 0; }

private:
    int width_;
    int height_;
    std::vector<Plane> planes_;
    mutable int locks_ = 0;
};

using PixelBufferPtr = std::shared_ptr<const PixelBuffer>;

} // namespace platform::capture
