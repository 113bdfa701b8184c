#include "platform/sim/DesktopScene.hpp"

#include "platform/appkit/WindowTypes.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <variant>

namespace platform::sim {

using render::Canvas;
using render::Image;

namespace {

// The windows the window server shows, back to front; for capture, without the ones excluded
// from it.
std::vector<appkit::WindowState> windowsBackToFront(SimulatedWindowServer& server,
                                                    bool forCapture) {
    const auto order = server.windowList(); // front to back
    std::vector<appkit::WindowState> windows;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto state = server.window(*it);
        if (state &&
            !(forCapture && state->sharingType == static_cast<int>(appkit::SharingType::none))) {
            windows.push_back(std::move(*state));
        }
    }
    return windows;
}

bool isDark(const appkit::Appearance& appearance) {
    return appearance.name == appkit::Appearance::darkAqua ||
           appearance.name == appkit::Appearance::vibrantDark;
}

// The menu bar across the top of the primary screen (in points, within the desktop).
std::optional<graphics::Rect> menuBarArea(const appkit::ScreenLayout& primary) {
    if (primary.menuBarHeight <= 0) {
        return std::nullopt;
    }
    return graphics::Rect::make(primary.frameTopLeft.minX(), primary.frameTopLeft.minY(),
                                primary.frameTopLeft.width(), primary.menuBarHeight);
}

// The menu bar in the system appearance's colour; status items draw themselves into it as
// windows.
void drawMenuBar(Canvas& canvas, const appkit::ScreenLayout& primary,
                 const appkit::Appearance& appearance) {
    if (const auto area = menuBarArea(primary)) {
        graphics::Path bar;
        bar.addRect(*area);
        canvas.fill(bar, isDark(appearance) ? graphics::RGBA{0.12, 0.12, 0.12, 0.85}
                                            : graphics::RGBA{0.96, 0.96, 0.96, 0.85});
    }
}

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

// One side of a picture in pixels, as an image of its size would have it (one past the
// largest side an image can have when it is larger still: no such image is made).
int pixelsFor(double points, double scale) {
    const double pixels = points * scale;
    return std::isnan(pixels) || pixels <= 1
               ? 1
               : static_cast<int>(std::ceil(std::min(pixels, double{Image::kMaxSide} + 1)));
}

std::optional<GammaLookup> gammaOf(displays::DisplayID id) {
    constexpr uint32_t kCapacity = 1024;
    std::vector<float> red(kCapacity), green(kCapacity), blue(kCapacity);
    uint32_t samples = 0;
    if (SimulatedDesktop::shared().displayServices().getTransferTable(
            id, kCapacity, red.data(), green.data(), blue.data(), samples) !=
            displays::DisplayError::success ||
        samples == 0) {
        return std::nullopt;
    }
    return GammaLookup(red.data(), green.data(), blue.data(), samples);
}

// The windows and what else lies over the wallpapers. Other applications' windows keep
// bottom-left frames, as ours do; the picture is top-left.
void gatherWhatLiesOver(Scene& scene, bool forCapture) {
    auto& server = SimulatedDesktop::shared().windowServer();
    scene.appearance = server.systemAppearance();
    if (const auto bar = menuBarArea(scene.layouts.front())) {
        scene.drawnOver.push_back(scene.around(*bar));
    }
    scene.otherWindows = OtherWindows::shared().windows();
    for (const auto& window : scene.otherWindows) {
        scene.drawnOver.push_back(scene.around(flipped(window.frame, scene.primaryHeight())));
        scene.scalesPictures =
            scene.scalesPictures || std::holds_alternative<Image>(window.content);
    }
    scene.windows = windowsBackToFront(server, forCapture);
    for (const auto& window : scene.windows) {
        scene.windowBoxes.push_back(scene.around(flipped(window.frame, scene.primaryHeight())));
        scene.drawnOver.push_back(scene.windowBoxes.back());
    }
}

// Puts a display's wallpaper at its place in the band. A generated one is written row by
// row; when its display's table comes first, each row's colour goes through the table as it
// is filled, except where something is drawn over it, which passes through the table once it
// is drawn.
void drawWallpaper(Canvas& canvas, const Band& band, const Scene& scene, size_t display,
                   Overdraw& over) {
    const auto id = scene.layouts[display].displayID;
    const graphics::Rect place = scene.inPicture(scene.layouts[display].frameTopLeft);
    if (!fillsWholePixels(id, place, scene.scale)) {
        const auto custom = DesktopPicture::customWallpaper(id);
        canvas.paintImage(custom ? *custom : DesktopPicture::wallpaper(id, place.size, scene.scale),
                          place);
        return;
    }
    const graphics::Rect pixels = inPixels(place, scene.scale);
    const auto& column = wallpaperColumn(id, place.size, scene.scale);
    const PixelBox box = pixelsCovering(pixels, scene.width, scene.height);
    const int top = static_cast<int>(std::lround(pixels.minY()));
    const GammaLookup* gamma = scene.gammaFirst[display] ? &*scene.gamma[display] : nullptr;
    cairo_surface_flush(band.image.surface());
    for (int y = std::max(box.y0, band.top); y < std::min(box.y1, band.bottom()); ++y) {
        const size_t i = static_cast<size_t>(y - top);
        if (i >= column.size()) {
            continue;
        }
        uint32_t* row = band.row(y);
        if (!gamma) {
            fillPixels(row + box.x0, row + box.x1, column[i]);
            continue;
        }
        const uint32_t shown = (*gamma)(column[i]);
        int x = box.x0;
        for (const auto& [from, to] : over.runsWithin(y, box.x0, box.x1)) {
            fillPixels(row + x, row + from, shown);
            fillPixels(row + from, row + to, column[i]);
            x = to;
        }
        fillPixels(row + x, row + box.x1, shown);
    }
    cairo_surface_mark_dirty(band.image.surface());
}

void drawOtherWindows(Canvas& canvas, const Scene& scene) {
    for (const auto& window : scene.otherWindows) {
        const graphics::Rect frame = flipped(window.frame, scene.primaryHeight());
        if (const auto* color = std::get_if<graphics::RGBA>(&window.content)) {
            graphics::Path area;
            area.addRect(frame);
            canvas.fill(area, *color);
        } else {
            canvas.paintImage(std::get<Image>(window.content), frame);
        }
    }
}

// Passes each display's part of the band through its table: all of it, or when the
// wallpaper's colours went through it already, what was drawn over them.
void passThroughTables(const Band& band, const Scene& scene, Overdraw& over) {
    cairo_surface_flush(band.image.surface());
    for (size_t i = 0; i < scene.layouts.size(); ++i) {
        if (!scene.gamma[i]) {
            continue;
        }
        const PixelBox box = scene.displayPixels(i);
        for (int y = std::max(box.y0, band.top); y < std::min(box.y1, band.bottom()); ++y) {
            if (!scene.gammaFirst[i]) {
                scene.gamma[i]->apply(band.row(y), box.x0, box.x1);
                continue;
            }
            for (const auto& [from, to] : over.runsWithin(y, box.x0, box.x1)) {
                scene.gamma[i]->apply(band.row(y), from, to);
            }
        }
    }
    cairo_surface_mark_dirty(band.image.surface());
}

} // namespace

void drawWindow(Canvas& canvas, const appkit::WindowState& window, graphics::Rect frame,
                const Image& behind, graphics::Point origin, const appkit::Recomposition& again) {
    const auto content = window.content.lock();
    if (!content) {
        return;
    }
    canvas.save();
    canvas.concat(graphics::Transform::translation(frame.minX(), frame.minY()));
    content->drawContent(canvas, behind, {frame.minX() - origin.x, frame.minY() - origin.y}, again);
    canvas.restore();
}

bool isWhole(double v) {
    return std::abs(v - std::round(v)) < 1e-9;
}

graphics::Rect inPixels(const graphics::Rect& r, double scale) {
    return graphics::Rect::make(r.minX() * scale, r.minY() * scale, r.width() * scale,
                                r.height() * scale);
}

bool overlapsAnother(const std::vector<appkit::ScreenLayout>& layouts, size_t i) {
    for (size_t j = 0; j < layouts.size(); ++j) {
        if (j != i && layouts[j].frameTopLeft.intersectionArea(layouts[i].frameTopLeft) > 0) {
            return true;
        }
    }
    return false;
}

Scene gather(std::vector<appkit::ScreenLayout> layouts, const graphics::Rect& bounds, double scale,
             bool forCapture) {
    Scene scene;
    scene.layouts = std::move(layouts);
    scene.bounds = bounds;
    scene.scale = scale;
    scene.width = pixelsFor(bounds.width(), scale);
    scene.height = pixelsFor(bounds.height(), scale);
    gatherWhatLiesOver(scene, forCapture);
    // When the wallpapers write every pixel, the picture need not be cleared or blackened
    // first.
    std::vector<graphics::Rect> screens;
    bool wholePixels = true;
    for (size_t i = 0; i < scene.layouts.size(); ++i) {
        const auto& l = scene.layouts[i];
        const graphics::Rect place = scene.inPicture(l.frameTopLeft);
        screens.push_back(l.frameTopLeft);
        const bool written = fillsWholePixels(l.displayID, place, scale);
        wholePixels = wholePixels && written;
        scene.scalesPictures = scene.scalesPictures || !written;
        // Capture sees the displays before their tables.
        scene.gamma.push_back(forCapture ? std::nullopt : gammaOf(l.displayID));
        scene.gammaFirst.push_back(scene.gamma.back() && written &&
                                   !overlapsAnother(scene.layouts, i));
        const auto custom = DesktopPicture::customWallpaper(l.displayID);
        scene.customWallpapers.push_back(custom ? custom->surface() : nullptr);
    }
    scene.wallpapersCoverAll = wholePixels && coverAll(bounds, screens);
    return scene;
}

void Band::clear() const {
    cairo_surface_flush(image.surface());
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(image.surface()));
    std::memset(cairo_image_surface_get_data(image.surface()), 0,
                stride * static_cast<size_t>(image.pixelHeight()));
    cairo_surface_mark_dirty(image.surface());
}

void drawBand(const Scene& scene, const Band& band, KeptWindow* keep) {
    if (!scene.wallpapersCoverAll) {
        band.clear(); // the black under the screens may leave pixels at its edges uncovered
    }
    cairo_t* cr = cairo_create(band.image.surface());
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return;
    }
    // The band's rows lie where they lie in the whole picture: its drawing moves by whole
    // pixels, and comes out as the whole picture's would.
    cairo_translate(cr, 0, -band.top);
    cairo_scale(cr, scene.scale, scene.scale);
    Canvas canvas(cr, scene.scale);
    Overdraw over(scene.drawnOver);
    if (!scene.wallpapersCoverAll) {
        graphics::Path everything;
        everything.addRect(graphics::Rect{{0, 0}, scene.bounds.size});
        canvas.fill(everything, {0, 0, 0, 1});
    }
    for (size_t i = 0; i < scene.layouts.size(); ++i) {
        drawWallpaper(canvas, band, scene, i, over);
    }
    canvas.concat(graphics::Transform::translation(-scene.bounds.minX(), -scene.bounds.minY()));
    drawMenuBar(canvas, scene.layouts.front(), scene.appearance);
    drawOtherWindows(canvas, scene);
    const graphics::Point origin{scene.bounds.minX(), scene.bounds.minY() + band.top / scene.scale};
    for (size_t i = 0; i < scene.windows.size(); ++i) {
        if (!band.holdsRowsOf(scene.windowBoxes[i])) {
            continue;
        }
        cairo_surface_flush(band.image.surface());
        appkit::Recomposition noting;
        if (keep && keep->index == i) {
            keep->below = band.image.copy();
            noting.limit = [keep](const appkit::WindowChange& change) {
                keep->drawing = change.drawing;
                return std::nullopt;
            };
        }
        drawWindow(canvas, scene.windows[i], flipped(scene.windows[i].frame, scene.primaryHeight()),
                   band.image, origin, noting);
    }
    cairo_destroy(cr);
    passThroughTables(band, scene, over);
}

Image drawWhole(const Scene& scene, KeptWindow* keep) {
    // The memory of the last picture, where it is kept: a large one taken afresh would fault
    // in every page as it is drawn.
    Band band{Image::ofSizeUncleared(scene.bounds.size, scene.scale), 0};
    if (band.image.isValid()) {
        drawBand(scene, band, keep);
    }
    return band.image;
}

} // namespace platform::sim
