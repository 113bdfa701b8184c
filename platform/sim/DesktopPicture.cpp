/*
 * Draws the simulated desktop into images and PNG files. Each drawing entry point takes the window
 * server's current screen layouts, gathers them into a Scene over chosen bounds and scale, and
 * draws it whole, as a kept region, or, for writePNG, band by band into one reused buffer whose
 * rows go straight to the file. Alongside, it keeps a process-wide map of custom wallpapers per
 * display, which wallpaper() prefers over its generated gradient, and applies a display's gamma
 * tables to a region of a picture.
 */
#include "platform/sim/DesktopPicture.hpp"

#include "platform/render/Canvas.hpp"
#include "platform/render/PngWriter.hpp"
#include "platform/sim/DesktopPictureRows.hpp"
#include "platform/sim/DesktopScene.hpp"
#include "platform/sim/KeptRegion.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <algorithm>
#include <cairo.h>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::sim {

using render::Canvas;
using render::Image;

namespace {

// Allocated once and never destroyed, so it stays usable during static destruction; filled and
// emptied through setWallpaper.
std::map<displays::DisplayID, Image>& customWallpapers() {
    static auto* wallpapers = new std::map<displays::DisplayID, Image>();
    return *wallpapers;
}

// Needs at least one layout, for front(); each caller here checks for none first.
graphics::Rect boundsOf(const std::vector<appkit::ScreenLayout>& layouts) {
    graphics::Rect bounds = layouts.front().frameTopLeft;
    for (const auto& l : layouts) {
        bounds = graphics::unionOf(bounds, l.frameTopLeft);
    }
    return bounds;
}

// How many bytes of pixels writePNG draws at once, about: a band of rows this large stays
// near the processor while it is drawn and encoded.
constexpr size_t kBandBytes = size_t{1} << 20;

// Draws the picture band by band into one buffer, handing each band's rows to the file.
bool streamBands(const Scene& scene, render::PngRows& png, std::string* error) {
    // Rows per band from about 1 MiB at 4 bytes a pixel: a 3840-pixel-wide scene gets 1048576 /
    // 15360 = 68 rows. At least one row however wide; a scene that scales pictures is drawn as one
    // band of its full height.
    const int rows =
        scene.scalesPictures
            ? scene.height
            : static_cast<int>(std::max<size_t>(1, kBandBytes / (4 * size_t(scene.width))));
    const auto bands = bandsOf(scene.drawnOver, scene.height, rows);
    // Bands can differ in height, so the one buffer takes the tallest and is reused for every
    // band.
    int tallest = 0;
    for (const auto& [top, bottom] : bands) {
        tallest = std::max(tallest, bottom - top);
    }
    const Image buffer(scene.width, tallest, scene.scale);
    if (!buffer.isValid()) {
        if (error) {
            *error = buffer.error();
        }
        return false;
    }
    // The buffer's own stride, so each band's view lays out its rows as the buffer does.
    const int stride = cairo_image_surface_get_stride(buffer.surface());
    for (const auto& [top, bottom] : bands) {
        // The band's rows at the start of the buffer, as an image of their own.
        cairo_surface_t* view = cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(buffer.surface()), CAIRO_FORMAT_ARGB32, scene.width,
            bottom - top, stride);
        // The band's top goes with the view, so its rows are asked for by picture row, y from top
        // up to bottom.
        const Band band{Image::wrap(view, scene.scale), top};
        cairo_surface_destroy(view);
        drawBand(scene, band);
        // Flushed so the rows read for the file hold what cairo drew.
        cairo_surface_flush(band.image.surface());
        for (int y = top; y < bottom; ++y) {
            // A row the file refuses ends the picture with false, leaving any error text as the
            // caller set it.
            if (!png.add(band.row(y))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::optional<Image> DesktopPicture::customWallpaper(displays::DisplayID id) {
    if (auto it = customWallpapers().find(id); it != customWallpapers().end()) {
        return it->second;
    }
    return std::nullopt;
}

std::vector<displays::DisplayID> DesktopPicture::customWallpaperDisplays() {
    std::vector<displays::DisplayID> ids;
    for (const auto& [id, image] : customWallpapers()) {
        ids.push_back(id);
    }
    return ids;
}

Image DesktopPicture::wallpaper(displays::DisplayID id, graphics::Size size, double scale) {
    // A custom wallpaper comes back as stored, whatever size and scale are asked for.
    if (auto custom = customWallpaper(id)) {
        return *custom;
    }
    Image image = Image::ofSize(size, scale);
    cairo_t* cr = Canvas::createContext(image);
    if (!cr) {
        // Without a context the image is returned undrawn.
        return image;
    }
    Canvas canvas(cr, scale);
    graphics::Path all;
    all.addRect(graphics::Rect{{0, 0}, size});
    // A light sky over a darker ground, varied a little per display.
    const double hue = (id % 7) / 7.0 * 0.2;
    canvas.fillLinearGradient(all,
                              {{0.0, {0.55 + hue, 0.75, 0.95, 1}},
                               {0.6, {0.95, 0.85 - hue, 0.70, 1}},
                               {1.0, {0.25, 0.35 + hue, 0.30, 1}}},
                              {0, 0}, {0, size.height});
    cairo_destroy(cr);
    return image;
}

void DesktopPicture::setWallpaper(displays::DisplayID id, std::optional<Image> image) {
    if (image) {
        customWallpapers()[id] = *image;
    } else {
        customWallpapers().erase(id);
    }
}

void DesktopPicture::applyGamma(Image& picture, const graphics::Rect& region, const float* red,
                                const float* green, const float* blue, uint32_t samples) {
    // No samples means no table, and the picture stays untouched.
    if (samples == 0) {
        return;
    }
    const GammaLookup lookup(red, green, blue, samples);
    const PixelBox box = pixelsCovering(region, picture.pixelWidth(), picture.pixelHeight());
    // Flushed before its pixels are changed in memory and marked dirty after, so cairo works from
    // the new values.
    cairo_surface_flush(picture.surface());
    for (int y = box.y0; y < box.y1; ++y) {
        lookup.apply(picture.row(y), box.x0, box.x1);
    }
    cairo_surface_mark_dirty(picture.surface());
}

Image DesktopPicture::render(double scale) {
    const auto layouts = SimulatedDesktop::shared().windowServer().screenLayouts();
    if (layouts.empty()) {
        // With no screens the picture is a single pixel.
        return Image(1, 1, scale);
    }
    // An invalid picture, when too large to draw, carries the reason to the caller.
    return drawWhole(gather(layouts, boundsOf(layouts), scale, false));
}

Image DesktopPicture::renderRegion(const graphics::Rect& bounds, double scale) {
    const auto layouts = SimulatedDesktop::shared().windowServer().screenLayouts();
    if (layouts.empty()) {
        // An empty image of the asked size when there are no screens.
        return Image::ofSize(bounds.size, scale);
    }
    return KeptRegion::draw(gather(layouts, bounds, scale, false));
}

Image DesktopPicture::captureDisplay(displays::DisplayID id, double scale) {
    const auto layouts = SimulatedDesktop::shared().windowServer().screenLayouts();
    for (const auto& l : layouts) {
        // Only the display's own frame is gathered; an ID found in no layout gives an empty Image.
        if (l.displayID == id) {
            return drawWhole(gather(layouts, l.frameTopLeft, scale, true));
        }
    }
    return Image();
}

bool DesktopPicture::writePNG(const std::string& path, double scale, std::string* error) {
    const auto layouts = SimulatedDesktop::shared().windowServer().screenLayouts();
    std::string why = "cannot write " + path;
    auto fail = [&](const std::string& reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };
    if (layouts.empty()) {
        // With no screens a file is still written, one pixel.
        return Image(1, 1, scale).writePNG(path) || fail(why);
    }
    const graphics::Rect bounds = boundsOf(layouts);
    // Refused before the scene is gathered or the file opened, with the size's own reason.
    if (const auto refused =
            Image::refuseOversized(bounds.width() * scale, bounds.height() * scale, scale)) {
        return fail(refused->error());
    }
    const Scene scene = gather(layouts, bounds, scale, false);
    // Whole pixels all round: the black under the screens leaves no pixel translucent.
    render::PngRows png(path, scene.width, scene.height,
                        isWhole(bounds.width() * scale) && isWhole(bounds.height() * scale));
    if (png.failed()) {
        return fail(why); // whatever is there (a folder, a FIFO) stays as it was
    }
    // why still holds "cannot write PATH" unless streamBands replaced it with the buffer's error.
    if (!streamBands(scene, png, &why) || !png.finish()) {
        std::remove(path.c_str()); // no picture cut short is left behind
        return fail(why);
    }
    return true;
}

} // namespace platform::sim
