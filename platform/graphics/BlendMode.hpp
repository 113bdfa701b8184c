#pragma once

namespace platform::graphics {

// How a view's pixels combine with what is already drawn behind it.
enum class BlendMode {
    normal,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    colorDodge,
    colorBurn,
    softLight,
    hardLight,
    difference,
    exclusion,
    hue,
    saturation,
    color,
    luminosity,
    plusDarker,
    plusLighter,
    sourceAtop,
    destinationOver,
    destinationOut
};

} // namespace platform::graphics
