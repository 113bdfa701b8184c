#pragma once

#include <algorithm>

namespace platform::render {

// A rectangle of whole pixels in the device space of a canvas's own surface: x0 and y0 are
// the first pixels in, x1 and y1 the first pixels past.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    // The pixels in both; boxes that miss each other give the empty box, never one of a
    // negative size.
    PixelBox intersection(const PixelBox& other) const {
        const PixelBox both{std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
                            std::min(y1, other.y1)};
        return both.isEmpty() ? PixelBox{} : both;
    }
    // The smallest box holding both; an empty box adds nothing.
    PixelBox unionWith(const PixelBox& other) const {
        if (isEmpty()) {
            return other;
        }
        if (other.isEmpty()) {
            return *this;
        }
        return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1),
                std::max(y1, other.y1)};
    }
    bool operator==(const PixelBox&) const = default;
};

} // namespace platform::render
