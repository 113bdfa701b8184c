#pragma once

#include "platform/graphics/Color.hpp"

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

} // namespace platform::render
