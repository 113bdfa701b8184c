#pragma once

#include "platform/graphics/Color.hpp"

#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render {

// Colour adjustments applied in place to the pixels of an image surface (premultiplied
// 32-bit ARGB): brightness adds to each component, contrast scales around the middle grey,
// saturation mixes with the luminance, multiply scales components (and alpha) by a colour.
struct ColorAdjustment {
    double brightness = 0;
    double contrast = 1;
    double saturation = 1;
    graphics::RGBA multiply{1, 1, 1, 1};

    bool isIdentity() const {
        return brightness == 0 && contrast == 1 && saturation == 1 &&
               multiply == graphics::RGBA{1, 1, 1, 1};
    }
    bool operator==(const ColorAdjustment&) const = default;
};

void adjustColors(cairo_surface_t* surface, const ColorAdjustment& adjustment);

// Blurs the surface's pixels in place, like a Gaussian of the given deviation in pixels
// (three box blurs).
void blur(cairo_surface_t* surface, double sigma);

// How far a blur by `sigma` carries a change, in pixels: each pixel of the result depends only
// on the pixels this close to it (in rows and in columns).
int blurReach(double sigma);

// Writes into columns [x0, x1) of the A8 surface `target` what blurring all of `source` (alpha
// of the target's size, rows packed) by `sigma` gives there, reading only the columns of the
// source within the blur's reach of them. The other columns of the target are left as they are.
void blurAlphaColumns(const uint8_t* source, cairo_surface_t* target, int x0, int x1, double sigma);

} // namespace platform::render
