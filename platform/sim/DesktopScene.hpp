#pragma once

// One picture of the desktop as the compositor draws it: what it shows and where, gathered
// once, and its rows drawn band by band.

#include "platform/appkit/Appearance.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/render/Image.hpp"
#include "platform/sim/DesktopPictureRows.hpp"
#include "platform/sim/OtherWindows.hpp"

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::sim {

// Whether the value is a whole number, as far as pixels go.
bool isWhole(double v);

// The rectangle in pixels at the scale.
graphics::Rect inPixels(const graphics::Rect& r, double scale);

// Whether the i-th screen shares any area with another.
bool overlapsAnother(const std::vector<appkit::ScreenLayout>& layouts, size_t i);

// What one picture of the desktop shows and where, gathered once for all of its rows.
struct Scene {
    std::vector<appkit::ScreenLayout> layouts;
    graphics::Rect bounds; // the part of the desktop shown, global top-left points
    double scale = 1;
    int width = 1, height = 1; // pixels
    appkit::Appearance appearance;
    std::vector<appkit::WindowState> windows; // back to front
    std::vector<PixelBox> windowBoxes;        // the pixels each window may touch
    std::vector<PixelBox> drawnOver;          // everything drawn over the wallpapers (windows too)
    // Per display: its gamma table, when the picture passes through it, and whether its
    // wallpaper's colours go through the table as they are filled.
    std::vector<std::optional<GammaLookup>> gamma;
    std::vector<bool> gammaFirst;
    std::vector<cairo_surface_t*> customWallpapers; // per display, null for a generated one
    std::vector<OtherWindows::Window> otherWindows;
    bool wallpapersCoverAll = false;
    // Whether a picture is scaled onto the desktop itself (a wallpaper not written row by row,
    // another application's picture): such a drawing comes out a little different at each
    // offset, so the picture is drawn at one.
    bool scalesPictures = false;

    double primaryHeight() const { return layouts.front().frameTopLeft.height(); }
    // A place on the desktop (global top-left points) within the picture.
    graphics::Rect inPicture(const graphics::Rect& r) const {
        return graphics::offsetBy(r, -bounds.minX(), -bounds.minY());
    }
    // The pixels of the picture the i-th display covers.
    PixelBox displayPixels(size_t i) const {
        return pixelsCovering(inPixels(inPicture(layouts[i].frameTopLeft), scale), width, height);
    }
    // The whole pixels around a place on the desktop, one more on each side so that no
    // rounding of the drawing's leaves a pixel out.
    PixelBox around(const graphics::Rect& r) const {
        const graphics::Rect p = inPixels(inPicture(r), scale);
        return pixelsCovering(
            graphics::Rect::make(p.minX() - 1, p.minY() - 1, p.width() + 2, p.height() + 2), width,
            height);
    }
};

Scene gather(std::vector<appkit::ScreenLayout> layouts, const graphics::Rect& bounds, double scale,
             bool forCapture);

// Rows of the picture in an image of their own: its first row is the picture's row `top`.
struct Band {
    render::Image image;
    int top = 0;

    int bottom() const { return top + image.pixelHeight(); }
    uint32_t* row(int y) const { return image.row(y - top); }
    bool holdsRowsOf(const PixelBox& box) const { return box.y0 < bottom() && box.y1 > top; }
    // Makes every pixel of the band transparent.
    void clear() const;
};

// One of this application's windows in a picture that is kept: what lay under it before it
// was drawn, and the number of the window's drawing the picture shows.
struct KeptWindow {
    size_t index = 0;
    render::Image below;
    uint64_t drawing = 0;
};

// One window at its place, as its application draws it.
void drawWindow(render::Canvas& canvas, const appkit::WindowState& window, graphics::Rect frame,
                const render::Image& behind, graphics::Point origin,
                const appkit::Recomposition& again = {});

// Draws the band's rows of the picture: wallpapers, the menu bar, other applications'
// windows, this application's windows, then the displays' tables. Every pixel of the band is
// written, whatever it held before. With `keep`, notes what lies under its window and which
// drawing of the window is drawn.
void drawBand(const Scene& scene, const Band& band, KeptWindow* keep = nullptr);

// The whole picture in one image.
render::Image drawWhole(const Scene& scene, KeptWindow* keep = nullptr);

} // namespace platform::sim
