#pragma once

#include "platform/render/Image.hpp"

#include <string>

namespace platform::render {

// Writes the image as a PNG file with fast compression (a desktop picture at 2x is tens of
// megabytes of pixels): colour without alpha when every pixel is opaque, colour with
// straight alpha otherwise. False when the file cannot be written.
bool writePng(const Image& image, const std::string& path);

} // namespace platform::render
