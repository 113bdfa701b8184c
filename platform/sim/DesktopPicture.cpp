#include "platform/sim/DesktopPicture.hpp"

#include "platform/appkit/WindowTypes.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/sim/OtherWindows.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace platform::sim {

using render::Canvas;
using render::Image;
using render::Pixel;

namespace {

std::map<displays::DisplayID, Image>& customWallpapers() {
    static auto* wallpapers = new std::map<displays::DisplayID, Image>();
    return *wallpapers;
}

// The windows the window server shows, back to front.
std::vector<appkit::WindowState> windowsBackToFront(SimulatedWindowServer& server) {
    const auto order = server.windowList(); // front to back
    std::vector<appkit::WindowState> windows;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (auto state = server.window(*it)) {
            windows.push_back(std::move(*state));
        }
    }
    return windows;
}

// One window at its place, as its application draws it.
void drawWindow(Canvas& canvas, const appkit::WindowState& window, graphics::Rect frame,
                const Image& behind, graphics::Point origin) {
    const auto content = window.content.lock();
    if (!content) {
        return;
    }
    canvas.save();
    canvas.concat(graphics::Transform::translation(frame.minX(), frame.minY()));
    content->drawContent(canvas, behind, {frame.minX() - origin.x, frame.minY() - origin.y});
    canvas.restore();
}

bool isDark(const appkit::Appearance& appearance) {
    return appearance.name == appkit::Appearance::darkAqua ||
           appearance.name == appkit::Appearance::vibrantDark;
}

// The menu bar across the top of the primary screen, in the system appearance's colour;
// status items draw themselves into it as windows.
void drawMenuBar(Canvas& canvas, const appkit::ScreenLayout& primary,
                 const appkit::Appearance& appearance) {
    if (primary.menuBarHeight <= 0) {
        return;
    }
    graphics::Path bar;
    bar.addRect(graphics::Rect::make(primary.frameTopLeft.minX(), primary.frameTopLeft.minY(),
                                     primary.frameTopLeft.width(), primary.menuBarHeight));
    canvas.fill(bar, isDark(appearance) ? graphics::RGBA{0.12, 0.12, 0.12, 0.85}
                                        : graphics::RGBA{0.96, 0.96, 0.96, 0.85});
}

uint8_t throughTable(uint8_t value, const float* table, uint32_t samples) {
    const double position = value / 255.0 * (samples - 1);
    const auto i = std::min<uint32_t>(static_cast<uint32_t>(position), samples - 1);
    const auto j = std::min<uint32_t>(i + 1, samples - 1);
    const double f = position - i;
    const double out = table[i] + (table[j] - table[i]) * f;
    return static_cast<uint8_t>(std::lround(std::clamp(out, 0.0, 1.0) * 255));
}

// What each stored 8-bit value becomes through a display's table, per channel: the table is
// read 3 x 256 times instead of three times per pixel.
struct GammaLookup {
    std::array<uint32_t, 256> red, green, blue; // already shifted into place

    GammaLookup(const float* r, const float* g, const float* b, uint32_t samples) {
        for (int v = 0; v < 256; ++v) {
            const auto value = static_cast<uint8_t>(v);
            red[v] = static_cast<uint32_t>(throughTable(value, r, samples)) << 16;
            green[v] = static_cast<uint32_t>(throughTable(value, g, samples)) << 8;
            blue[v] = throughTable(value, b, samples);
        }
    }

    // A stored (premultiplied) pixel through the tables, made opaque.
    uint32_t operator()(uint32_t v) const {
        const uint32_t a = v >> 24;
        if (a != 255) {
            const Pixel p = straight(v, a);
            return 0xFF000000u | red[p.red] | green[p.green] | blue[p.blue];
        }
        return 0xFF000000u | red[(v >> 16) & 0xFF] | green[(v >> 8) & 0xFF] | blue[v & 0xFF];
    }

    static Pixel straight(uint32_t v, uint32_t a) {
        if (a == 0) {
            return {};
        }
        auto c = [a](uint32_t x) {
            return static_cast<uint8_t>(std::min<uint32_t>(255, (x * 255 + a / 2) / a));
        };
        return {c((v >> 16) & 0xFF), c((v >> 8) & 0xFF), c(v & 0xFF), static_cast<uint8_t>(a)};
    }
};

// The whole pixels a rectangle (in pixels) covers within a picture of the given size.
struct PixelSpan {
    int x0, y0, x1, y1;

    PixelSpan(const graphics::Rect& r, int width, int height)
        : x0(clampTo(std::floor(r.minX()), width)), y0(clampTo(std::floor(r.minY()), height)),
          x1(clampTo(std::ceil(r.maxX()), width)), y1(clampTo(std::ceil(r.maxY()), height)) {}

    // Clamped as a double first: a display's size may be far beyond what an int holds.
    static int clampTo(double v, int limit) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)))
                                : (v > 0 ? limit : 0);
    }
};

// The generated wallpaper is a vertical gradient: one colour a row. A column of it is kept
// per display, height and scale, and rows are filled from it.
const std::vector<uint32_t>& wallpaperColumn(displays::DisplayID id, graphics::Size size,
                                             double scale) {
    using Key = std::tuple<displays::DisplayID, double, double>;
    static auto* columns = new std::map<Key, std::vector<uint32_t>>();
    const Key key{id, size.height, scale};
    if (auto it = columns->find(key); it != columns->end()) {
        return it->second;
    }
    if (columns->size() >= 16) {
        columns->clear();
    }
    const Image column = DesktopPicture::wallpaper(id, {1 / scale, size.height}, scale);
    std::vector<uint32_t> colours(static_cast<size_t>(std::max(0, column.pixelHeight())));
    cairo_surface_flush(column.surface());
    for (size_t y = 0; y < colours.size(); ++y) {
        colours[y] = column.row(static_cast<int>(y))[0];
    }
    return columns->emplace(key, std::move(colours)).first->second;
}

bool isWhole(double v) {
    return std::abs(v - std::round(v)) < 1e-9;
}

graphics::Rect inPixels(const graphics::Rect& r, double scale) {
    return graphics::Rect::make(r.minX() * scale, r.minY() * scale, r.width() * scale,
                                r.height() * scale);
}

// Whether the display's generated wallpaper fills whole pixels at this place: then it is
// written row by row, every pixel of it.
bool fillsWholePixels(displays::DisplayID id, const graphics::Rect& place, double scale) {
    const graphics::Rect pixels = inPixels(place, scale);
    return !DesktopPicture::customWallpaper(id) && isWhole(pixels.minX()) &&
           isWhole(pixels.minY()) && isWhole(pixels.width()) && isWhole(pixels.height());
}

// Whether the rectangles leave no part of the bounds uncovered: the middle of every cell
// between their edges lies in one of them.
bool coverAll(const graphics::Rect& bounds, const std::vector<graphics::Rect>& rects) {
    std::vector<double> xs{bounds.minX(), bounds.maxX()}, ys{bounds.minY(), bounds.maxY()};
    for (const auto& r : rects) {
        xs.insert(xs.end(), {r.minX(), r.maxX()});
        ys.insert(ys.end(), {r.minY(), r.maxY()});
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const graphics::Point middle{(xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2};
            if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1] || !graphics::contains(bounds, middle)) {
                continue;
            }
            if (std::none_of(rects.begin(), rects.end(), [&](const graphics::Rect& r) {
                    return graphics::contains(r, middle);
                })) {
                return false;
            }
        }
    }
    return true;
}

// Puts a display's wallpaper at its place (in points, within the picture).
void drawWallpaper(Canvas& canvas, Image& picture, displays::DisplayID id, graphics::Rect place,
                   double scale) {
    if (!fillsWholePixels(id, place, scale)) {
        const auto custom = DesktopPicture::customWallpaper(id);
        canvas.paintImage(custom ? *custom : DesktopPicture::wallpaper(id, place.size, scale),
                          place);
        return;
    }
    const graphics::Rect pixels = inPixels(place, scale);
    const auto& column = wallpaperColumn(id, place.size, scale);
    const PixelSpan span(pixels, picture.pixelWidth(), picture.pixelHeight());
    const int top = static_cast<int>(std::lround(pixels.minY()));
    cairo_surface_flush(picture.surface());
    for (int y = span.y0; y < span.y1; ++y) {
        const size_t i = static_cast<size_t>(y - top);
        if (i < column.size()) {
            std::fill(picture.row(y) + span.x0, picture.row(y) + span.x1, column[i]);
        }
    }
    cairo_surface_mark_dirty(picture.surface());
}

void drawOtherWindows(Canvas& canvas, double primaryHeight) {
    for (const auto& window : OtherWindows::shared().windows()) {
        const graphics::Rect frame = flipped(window.frame, primaryHeight);
        if (const auto* color = std::get_if<graphics::RGBA>(&window.content)) {
            graphics::Path area;
            area.addRect(frame);
            canvas.fill(area, *color);
        } else {
            canvas.paintImage(std::get<Image>(window.content), frame);
        }
    }
}

// Everything the screens show within `bounds` (global top-left), before any gamma table; for
// capture, without the windows that are excluded from it.
Image composite(const std::vector<appkit::ScreenLayout>& layouts, const graphics::Rect& bounds,
                double scale, bool forCapture) {
    auto& server = SimulatedDesktop::shared().windowServer();
    const double primaryHeight = layouts.front().frameTopLeft.height();
    // When the wallpapers write every pixel, the picture need not be cleared or blackened
    // first.
    std::vector<graphics::Rect> screens;
    bool wholePixels = true;
    for (const auto& l : layouts) {
        screens.push_back(l.frameTopLeft);
        wholePixels = wholePixels && fillsWholePixels(l.displayID, l.frameTopLeft, scale);
    }
    const bool wallpapersCoverAll = wholePixels && coverAll(bounds, screens);
    Image picture = wallpapersCoverAll ? Image::ofSizeUncleared(bounds.size, scale)
                                       : Image::ofSize(bounds.size, scale);
    cairo_t* cr = Canvas::createContext(picture);
    if (!cr) {
        return picture;
    }
    Canvas canvas(cr, scale);
    if (!wallpapersCoverAll) {
        graphics::Path everything;
        everything.addRect(graphics::Rect{{0, 0}, bounds.size});
        canvas.fill(everything, {0, 0, 0, 1});
    }
    for (const auto& l : layouts) {
        drawWallpaper(canvas, picture, l.displayID,
                      graphics::offsetBy(l.frameTopLeft, -bounds.minX(), -bounds.minY()), scale);
    }
    canvas.concat(graphics::Transform::translation(-bounds.minX(), -bounds.minY()));
    drawMenuBar(canvas, layouts.front(), server.systemAppearance());
    drawOtherWindows(canvas, primaryHeight);
    for (const auto& window : windowsBackToFront(server)) {
        if (forCapture && window.sharingType == static_cast<int>(appkit::SharingType::none)) {
            continue;
        }
        // Windows keep bottom-left frames; the picture is top-left.
        const graphics::Rect f = flipped(window.frame, primaryHeight);
        cairo_surface_flush(picture.surface());
        drawWindow(canvas, window, f, picture, bounds.origin);
    }
    cairo_destroy(cr);
    return picture;
}

} // namespace

std::optional<Image> DesktopPicture::customWallpaper(displays::DisplayID id) {
    if (auto it = customWallpapers().find(id); it != customWallpapers().end()) {
        return it->second;
    }
    return std::nullopt;
}

Image DesktopPicture::wallpaper(displays::DisplayID id, graphics::Size size, double scale) {
    if (auto custom = customWallpaper(id)) {
        return *custom;
    }
    Image image = Image::ofSize(size, scale);
    cairo_t* cr = Canvas::createContext(image);
    if (!cr) {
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
    if (samples == 0) {
        return;
    }
    const GammaLookup lookup(red, green, blue, samples);
    const PixelSpan span(region, picture.pixelWidth(), picture.pixelHeight());
    cairo_surface_flush(picture.surface());
    for (int y = span.y0; y < span.y1; ++y) {
        uint32_t* row = picture.row(y);
        int x = span.x0;
        while (x < span.x1) {
            // Runs of one colour (wallpaper rows, flat window areas) take one lookup.
            const uint32_t v = row[x];
            const uint32_t out = lookup(v);
            do {
                row[x++] = out;
            } while (x < span.x1 && row[x] == v);
        }
    }
    cairo_surface_mark_dirty(picture.surface());
}

Image DesktopPicture::render(double scale) {
    auto& desktop = SimulatedDesktop::shared();
    const auto layouts = desktop.windowServer().screenLayouts();
    if (layouts.empty()) {
        return Image(1, 1, scale);
    }
    graphics::Rect bounds = layouts.front().frameTopLeft;
    for (const auto& l : layouts) {
        bounds = graphics::unionOf(bounds, l.frameTopLeft);
    }
    return renderRegion(bounds, scale);
}

Image DesktopPicture::renderRegion(const graphics::Rect& bounds, double scale) {
    auto& desktop = SimulatedDesktop::shared();
    const auto layouts = desktop.windowServer().screenLayouts();
    if (layouts.empty()) {
        return Image::ofSize(bounds.size, scale);
    }
    Image picture = composite(layouts, bounds, scale, false);
    if (!picture.isValid()) {
        return picture; // too large to draw: the caller reports the picture's error
    }
    auto& services = desktop.displayServices();
    constexpr uint32_t kCapacity = 1024;
    std::vector<float> red(kCapacity), green(kCapacity), blue(kCapacity);
    for (const auto& l : layouts) {
        uint32_t samples = 0;
        if (services.getTransferTable(l.displayID, kCapacity, red.data(), green.data(), blue.data(),
                                      samples) != displays::DisplayError::success) {
            continue;
        }
        const graphics::Rect f = graphics::offsetBy(l.frameTopLeft, -bounds.minX(), -bounds.minY());
        applyGamma(picture,
                   graphics::Rect::make(f.minX() * scale, f.minY() * scale, f.width() * scale,
                                        f.height() * scale),
                   red.data(), green.data(), blue.data(), samples);
    }
    return picture;
}

Image DesktopPicture::captureDisplay(displays::DisplayID id, double scale) {
    const auto layouts = SimulatedDesktop::shared().windowServer().screenLayouts();
    for (const auto& l : layouts) {
        if (l.displayID == id) {
            return composite(layouts, l.frameTopLeft, scale, true);
        }
    }
    return Image();
}

bool DesktopPicture::writePNG(const std::string& path, double scale, std::string* error) {
    const Image picture = render(scale);
    if (!picture.isValid()) {
        if (error) {
            *error = picture.error();
        }
        return false;
    }
    if (!picture.writePNG(path)) {
        if (error) {
            *error = "cannot write " + path;
        }
        return false;
    }
    return true;
}

} // namespace platform::sim
