#include "platform/render/PathHitTest.hpp"

#include "platform/render/Canvas.hpp"

#include <cairo.h>

namespace platform::render {

namespace {

// A context on a one-pixel surface, used only for its geometry queries. Main thread only.
Canvas& scratch() {
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    static cairo_t* cr = cairo_create(surface);
    static Canvas canvas(cr, 1);
    return canvas;
}

} // namespace

bool pathContains(const graphics::Path& path, graphics::Point point, bool evenOdd) {
    return scratch().contains(path, point, evenOdd);
}

bool strokeContains(const graphics::Path& path, const graphics::StrokeStyle& style,
                    graphics::Point point) {
    return scratch().strokeContains(path, style, point);
}

} // namespace platform::render
