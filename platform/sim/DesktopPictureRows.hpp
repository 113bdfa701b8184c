#pragma once

// The desktop picture's work on rows of stored pixels: boxes of whole pixels, a display's
// gamma table as lookups, the runs of each row that something is drawn over, and the bands
// of rows the picture is drawn in when it is written to a file.

#include "platform/graphics/Geometry.hpp"
#include "platform/render/Image.hpp"
#include "platform/render/PixelBox.hpp"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::sim {

using render::PixelBox;

// The pixels a rectangle (in pixels) touches, within a picture of the given size.
PixelBox pixelsCovering(const graphics::Rect& pixels, int width, int height);

// Writes one pixel value over [from, to), sixteen pixels a store where it can.
void fillPixels(uint32_t* from, uint32_t* to, uint32_t value);

// What each stored 8-bit value becomes through a display's table of `samples` entries per
// channel (values 0 to 1, interpolated between entries): the table is read 3 x 256 times
// instead of three times per pixel.
class GammaLookup {
public:
    GammaLookup(const float* red, const float* green, const float* blue, uint32_t samples);

    // A stored (premultiplied) pixel through the tables, made opaque.
    uint32_t operator()(uint32_t stored) const;
    // The pixels [from, to) of a row through the tables.
    void apply(uint32_t* row, int from, int to) const { applyInto(row, row, from, to); }
    // The pixels [from, to) of `source` through the tables into the same pixels of `target`.
    void applyInto(const uint32_t* source, uint32_t* target, int from, int to) const;

    bool operator==(const GammaLookup&) const = default;

private:
    uint32_t opaque(uint32_t v) const {
        return 0xFF000000u | uint32_t{red_[(v >> 16) & 0xFF]} << 16 |
               uint32_t{green_[(v >> 8) & 0xFF]} << 8 | blue_[v & 0xFF];
    }

    std::array<uint8_t, 256> red_, green_, blue_;
    bool sameForAll_ = false;
};

// The runs [x0, x1) of each row that boxes cover, sorted and apart; worked out again only
// where a box begins or ends, so rows visited in order cost one look each.
class Overdraw {
public:
    using Runs = std::vector<std::pair<int, int>>;

    explicit Overdraw(std::vector<PixelBox> boxes) : boxes_(std::move(boxes)) {}

    const Runs& runs(int y);
    // The runs of row y cut to [x0, x1), leaving out those that miss it.
    const Runs& runsWithin(int y, int x0, int x1);

private:
    std::vector<PixelBox> boxes_;
    int from_ = 1, to_ = 0; // the rows whose runs are kept
    Runs runs_;
    Runs cut_;
};

// The bands of rows [top, bottom) that cover a picture `height` rows tall, each about
// `rows` rows, grown where its last row would cut through one of the boxes: each box lies
// whole within one band.
std::vector<std::pair<int, int>> bandsOf(const std::vector<PixelBox>& boxes, int height, int rows);

} // namespace platform::sim
