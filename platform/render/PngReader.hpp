#pragma once

#include "platform/render/Image.hpp"

#include <optional>
#include <string>

namespace platform::render {

// A PNG file read into a picture, or why it was not.
struct PngReading {
    enum class Outcome {
        read,
        notRegularFile, // a FIFO, a device, a folder: refused at once, never read
        unreadable,     // nothing there, not a PNG, or a PNG cut short or damaged
        tooLarge,       // its header claims more pixels a side than the reader takes
    };
    Outcome outcome = Outcome::unreadable;
    std::optional<Image> image; // when read
    // The size its header claims, when it has one.
    int width = 0;
    int height = 0;
};

// Reads the PNG file at the path, a link followed, as a path a person gives is. The file is
// opened without waiting, and only a regular one is read; a picture whose header claims more
// than `maxSide` pixels a side is refused from its header, before any of it is decoded, so a
// small file cannot ask for gigabytes of pixels. The picture has `scale` pixels per point.
PngReading readPng(const std::string& path, int maxSide, double scale = 1);

} // namespace platform::render
