#pragma once

#include "platform/capture/PixelBuffer.hpp"
#include "platform/render/Image.hpp"

#include <cstddef>
#include <cstdint>

namespace platform::sim {

// How a captured frame is laid out in memory.
struct FrameLayout {
    int width = 0; // pixels
    int height = 0;
    size_t rowPadding = 0;       // bytes after each luma row that are not part of the picture
    uint8_t paddingByte = 0;     // what those bytes hold
    bool shortLumaPlane = false; // a producer's fault: the luma plane lacks its last byte
};

// Turns a picture into an 8-bit bi-planar 4:2:0 full-range buffer, sampling it at the
// layout's size (nearest pixel). The colour matrix is BT.709, full range:
//   Y  = 0.2126 R + 0.7152 G + 0.0722 B
//   Cb = 128 + (B - Y) / 1.8556,  Cr = 128 + (R - Y) / 1.5748
// so a white picture is Y 255 and a black one Y 0, with chroma at 128 for any grey.
capture::PixelBufferPtr encodeFrame(const render::Image& picture, const FrameLayout& layout);

// The BT.709 luma of one colour, rounded (0 to 255).
uint8_t lumaOf(uint8_t red, uint8_t green, uint8_t blue);

} // namespace platform::sim
