#include "platform/sim/DesktopPicture.hpp"

#include "platform/appkit/WindowTypes.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/sim/OtherWindows.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <map>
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

// Everything the screens show within `bounds` (global top-left), before any gamma table.
Image composite(const std::vector<appkit::ScreenLayout>& layouts, const graphics::Rect& bounds,
                double scale, bool forCapture) {
    auto& server = SimulatedDesktop::shared().windowServer();
    const double primaryHeight = layouts.front().frameTopLeft.height();
    Image picture(static_cast<int>(std::ceil(bounds.width() * scale)),
                  static_cast<int>(std::ceil(bounds.height() * scale)), scale);
    cairo_t* cr = Canvas::createContext(picture);
    Canvas canvas(cr, scale);
    graphics::Path everything;
    everything.addRect(graphics::Rect{{0, 0}, bounds.size});
    canvas.fill(everything, {0, 0, 0, 1});
    canvas.concat(graphics::Transform::translation(-bounds.minX(), -bounds.minY()));
    for (const auto& l : layouts) {
        canvas.paintImage(DesktopPicture::wallpaper(l.displayID, l.frameTopLeft.size, scale),
                          l.frameTopLeft);
    }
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

uint8_t throughTable(uint8_t value, const float* table, uint32_t samples) {
    const double position = value / 255.0 * (samples - 1);
    const auto i = std::min<uint32_t>(static_cast<uint32_t>(position), samples - 1);
    const auto j = std::min<uint32_t>(i + 1, samples - 1);
    const double f = position - i;
    const double out = table[i] + (table[j] - table[i]) * f;
    return static_cast<uint8_t>(std::lround(std::clamp(out, 0.0, 1.0) * 255));
}

} // namespace

Image DesktopPicture::wallpaper(displays::DisplayID id, graphics::Size size, double scale) {
    if (auto it = customWallpapers().find(id); it != customWallpapers().end()) {
        return it->second;
    }
    Image image(static_cast<int>(std::ceil(size.width * scale)),
                static_cast<int>(std::ceil(size.height * scale)), scale);
    cairo_t* cr = Canvas::createContext(image);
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
    const int x0 = std::max(0, static_cast<int>(region.minX()));
    const int y0 = std::max(0, static_cast<int>(region.minY()));
    const int x1 = std::min(picture.pixelWidth(), static_cast<int>(std::ceil(region.maxX())));
    const int y1 = std::min(picture.pixelHeight(), static_cast<int>(std::ceil(region.maxY())));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Pixel p = picture.pixel(x, y);
            p.red = throughTable(p.red, red, samples);
            p.green = throughTable(p.green, green, samples);
            p.blue = throughTable(p.blue, blue, samples);
            p.alpha = 255;
            picture.setPixel(x, y, p);
        }
    }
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
    Image picture = composite(layouts, bounds, scale, false);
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

bool DesktopPicture::writePNG(const std::string& path, double scale) {
    return render(scale).writePNG(path);
}

} // namespace platform::sim
