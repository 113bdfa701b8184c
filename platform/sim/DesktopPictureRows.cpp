/*
 * Handles rows of a desktop picture's stored 32-bit pixels, with alpha in the top byte. It clamps
 * rectangles to whole-pixel boxes, fills spans of a row, and folds a display's float gamma tables
 * into three 256-entry byte lookups applied one pixel or a wide block at a time. Overdraw keeps
 * the merged covered runs of the last row asked for and rebuilds them only when a row crosses a
 * box edge. bandsOf splits the height so no box straddles two bands.
 */
#include "platform/sim/DesktopPictureRows.hpp"

#include "platform/sim/WideLookup.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

namespace platform::sim {

namespace {

// Clamped as a double first: a display's size may be far beyond what an int holds.
int clampTo(double v, int limit) {
    // NaN fails v > 0 and becomes 0; +infinity becomes the limit.
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)))
                            : (v > 0 ? limit : 0);
}

uint8_t throughTable(uint8_t value, const float* table, uint32_t samples) {
    // Linear interpolation between neighbouring entries. With 3 samples, value 128 gives position
    // ≈ 1.004, so i = 1, j = 2 and f ≈ 0.004. With 1 sample, every value maps to table[0].
    const double position = value / 255.0 * (samples - 1);
    const auto i = std::min<uint32_t>(static_cast<uint32_t>(position), samples - 1);
    const auto j = std::min<uint32_t>(i + 1, samples - 1);
    const double f = position - i;
    const double out = table[i] + (table[j] - table[i]) * f;
    return static_cast<uint8_t>(std::lround(std::clamp(out, 0.0, 1.0) * 255));
}

// Undoes premultiplication with rounding: a = 128 and x = 64 give (16320 + 64) / 128 = 128. A
// channel above its alpha clamps to 255, and alpha 0 gives an all-zero pixel.
render::Pixel straight(uint32_t v, uint32_t a) {
    if (a == 0) {
        return {};
    }
    auto c = [a](uint32_t x) {
        return static_cast<uint8_t>(std::min<uint32_t>(255, (x * 255 + a / 2) / a));
    };
    return {c((v >> 16) & 0xFF), c((v >> 8) & 0xFF), c(v & 0xFF), static_cast<uint8_t>(a)};
}

} // namespace

PixelBox pixelsCovering(const graphics::Rect& r, int width, int height) {
    return {clampTo(std::floor(r.minX()), width), clampTo(std::floor(r.minY()), height),
            clampTo(std::ceil(r.maxX()), width), clampTo(std::ceil(r.maxY()), height)};
}

GammaLookup::GammaLookup(const float* r, const float* g, const float* b, uint32_t samples) {
    for (int v = 0; v < 256; ++v) {
        const auto value = static_cast<uint8_t>(v);
        red_[v] = throughTable(value, r, samples);
        green_[v] = throughTable(value, g, samples);
        blue_[v] = throughTable(value, b, samples);
    }
    // Lets the wide pass use the red table for all three channels.
    sameForAll_ = red_ == green_ && green_ == blue_;
}

uint32_t GammaLookup::operator()(uint32_t v) const {
    const uint32_t a = v >> 24;
    if (a != 255) {
        const render::Pixel p = straight(v, a);
        return opaque(uint32_t{p.red} << 16 | uint32_t{p.green} << 8 | p.blue);
    }
    return opaque(v);
}

void GammaLookup::applyInto(const uint32_t* source, uint32_t* target, int from, int to) const {
    // Checked once per process, on the first call.
    static const bool wide = WideLookup::available();
    // applyToOpaque returns how many pixels it handled. The scalar loop then does up to 16 more
    // before the wide pass tries again, so x always advances.
    for (int x = from; x < to;) {
        if (wide) {
            // One table for all three channels when they are the same: a third of the work.
            x += WideLookup::applyToOpaque(red_.data(), sameForAll_ ? red_.data() : green_.data(),
                                           sameForAll_ ? red_.data() : blue_.data(), source + x,
                                           target + x, to - x);
        }
        // What the wide pass left: a block with a translucent pixel, or the row's last few.
        for (const int end = std::min(to, x + 16); x < end; ++x) {
            target[x] = (*this)(source[x]);
        }
    }
}

void fillPixels(uint32_t* from, uint32_t* to, uint32_t value) {
    uint32_t block[16];
    std::fill(std::begin(block), std::end(block), value);
    // 64-byte copies of a prepared block, with the remainder done by the fill after the loop.
    for (; to - from >= 16; from += 16) {
        std::memcpy(from, block, sizeof block);
    }
    std::fill(from, to, value);
}

// The cached runs stay valid while y is in [from_, to_). The initial from_ = 1, to_ = 0 is empty,
// so the first call rebuilds them.
const Overdraw::Runs& Overdraw::runs(int y) {
    if (y >= from_ && y < to_) {
        return runs_;
    }
    from_ = INT_MIN;
    to_ = INT_MAX;
    runs_.clear();
    for (const auto& box : boxes_) {
        // from_ becomes the highest box edge at or above y and to_ the lowest below it, so every
        // row between them is covered by the same boxes.
        for (const int edge : {box.y0, box.y1}) {
            if (edge <= y) {
                from_ = std::max(from_, edge);
            } else {
                to_ = std::min(to_, edge);
            }
        }
        if (box.y0 <= y && y < box.y1 && box.x0 < box.x1) {
            runs_.emplace_back(box.x0, box.x1);
        }
    }
    // Runs sorted by start are merged when they overlap or touch: (0,5), (3,8), (8,10) become
    // (0,10).
    std::sort(runs_.begin(), runs_.end());
    size_t kept = 0;
    for (const auto& run : runs_) {
        if (kept > 0 && run.first <= runs_[kept - 1].second) {
            runs_[kept - 1].second = std::max(runs_[kept - 1].second, run.second);
        } else {
            runs_[kept++] = run;
        }
    }
    runs_.resize(kept);
    return runs_;
}

const Overdraw::Runs& Overdraw::runsWithin(int y, int x0, int x1) {
    // Reuses one buffer, so the returned reference holds only until the next call.
    cut_.clear();
    for (const auto& [from, to] : runs(y)) {
        if (std::max(from, x0) < std::min(to, x1)) {
            cut_.emplace_back(std::max(from, x0), std::min(to, x1));
        }
    }
    return cut_;
}

std::vector<std::pair<int, int>> bandsOf(const std::vector<PixelBox>& boxes, int height, int rows) {
    std::vector<std::pair<int, int>> bands;
    for (int top = 0; top < height;) {
        // Rows below 1 count as 1. For height 100, rows 30 and a box over 25..40, the bands are
        // [0,40), [40,70) and [70,100).
        int bottom = top + std::min(std::max(rows, 1), height - top);
        // Repeats because a grown bottom may land inside another box.
        for (bool grown = true; grown;) {
            grown = false;
            for (const auto& box : boxes) {
                if (box.y0 < bottom && bottom < box.y1) {
                    bottom = box.y1;
                    grown = true;
                }
            }
        }
        bands.emplace_back(top, bottom);
        top = bottom;
    }
    return bands;
}

} // namespace platform::sim
