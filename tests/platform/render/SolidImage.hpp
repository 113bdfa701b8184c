#pragma once

#include "platform/render/Image.hpp"

namespace platform::render {

// A picture of the size with every pixel the same.
inline Image solidImage(int width, int height, Pixel pixel) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, pixel);
        }
    }
    return image;
}

} // namespace platform::render
