#pragma once

#include "platform/ui/Geometry.hpp"

#include <cstdint>

namespace platform::render {
class Canvas;
class Image;
} // namespace platform::render

namespace platform::ui {

// What drawing a node needs: the canvas, the time of the frame, and what lies behind the
// host (for materials that blur what is behind the window), placed in host coordinates.
struct DrawContext {
    render::Canvas& canvas;
    uint64_t now = 0;
    const render::Image* backdrop = nullptr;
    Point backdropOrigin{};
};

} // namespace platform::ui
