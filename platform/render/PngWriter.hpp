#pragma once

#include "platform/render/Image.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::render {

struct PngEncoder;

// Writes the image as a PNG file with fast compression (a desktop picture at 2x is tens of
// megabytes of pixels): colour without alpha when every pixel is opaque, colour with
// straight alpha otherwise. False when the file cannot be written.
bool writePng(const Image& image, const std::string& path);

// A PNG file written a row at a time, top to bottom, with the same compression as writePng:
// a picture made band by band never has to be in memory whole.
class PngRows {
public:
    // Creates the file and writes the header of a picture of `width` x `height` pixels:
    // colour without alpha when `opaque` (the rows' alpha is then not looked at), colour with
    // straight alpha otherwise. `failed()` tells whether that went wrong.
    PngRows(const std::string& path, int width, int height, bool opaque);
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    // Adds the next row, `width` stored (premultiplied 0xAARRGGBB) pixels; false once
    // anything failed.
    bool add(const uint32_t* row);
    // Ends the file and closes it: true when every row came and all was written.
    bool finish();
    bool failed() const { return failed_; }

private:
    std::unique_ptr<PngEncoder> encoder_;
    int width_;
    int height_;
    int added_ = 0;
    bool opaque_;
    bool failed_ = false;
};

} // namespace platform::render
