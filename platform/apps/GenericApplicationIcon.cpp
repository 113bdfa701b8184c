/*
 * Paints the generic application icon with cairo into a 32-point image at scale 2. It draws a
 * gradient-filled rounded tile with a darker edge, then a pale window with a title-bar strip over
 * it.
 */
#include "platform/apps/GenericApplicationIcon.hpp"

#include "platform/render/Canvas.hpp"

#include <cairo.h>

namespace platform::apps {
namespace {

constexpr double side = 32;
constexpr double scale = 2;

void drawTile(render::Canvas& canvas) {
    graphics::Path tile;
    // Inset 2 points on each side: a 28 by 28 tile from (2, 2), with continuous corners of radius
    // 6.
    tile.addRoundedRect({{2, 2}, {side - 4, side - 4}}, 6, graphics::CornerStyle::continuous);
    // The gradient runs vertically across the tile's height, from y 2 to y 30.
    canvas.fillLinearGradient(tile, {{0, {0.55, 0.62, 0.71, 1}}, {1, {0.33, 0.41, 0.51, 1}}},
                              {0, 2}, {0, side - 2});
    graphics::StrokeStyle edge;
    edge.lineWidth = 1;
    canvas.stroke(tile, {0.22, 0.27, 0.34, 1}, edge);
}

void drawWindow(render::Canvas& canvas) {
    graphics::Path window;
    window.addRoundedRect({{8, 9}, {16, 14}}, 2);
    canvas.fill(window, {1, 1, 1, 0.92});
    graphics::Path titleBar;
    // A one-point strip across the 16-point-wide window, 3 points below its top edge at y 9.
    titleBar.addRect({{8, 12}, {16, 1}});
    canvas.fill(titleBar, {0.33, 0.41, 0.51, 1});
}

} // namespace

render::Image genericApplicationIcon() {
    auto image = render::Image::ofSize({side, side}, scale);
    cairo_t* cr = render::Canvas::createContext(image);
    // When no context can be made, the blank image is returned.
    if (cr == nullptr) {
        return image;
    }
    {
        render::Canvas canvas(cr, scale);
        drawTile(canvas);
        drawWindow(canvas);
    }
    cairo_destroy(cr);
    return image;
}

} // namespace platform::apps
