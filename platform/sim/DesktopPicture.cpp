#include "platform/sim/DesktopPicture.hpp"

#include "platform/appkit/WindowTypes.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/render/PngWriter.hpp"
#include "platform/sim/DesktopPictureRows.hpp"
#include "platform/sim/OtherWindows.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace platform::sim {

using render::Canvas;
using render::Image;

namespace {

std::map<displays::DisplayID, Image>& customWallpapers() {
    static auto* wallpapers = new std::map<displays::DisplayID, Image>();
    return *wallpapers;
}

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

// One window at its place, as its application draws it.
void drawWindow(Canvas& canvas, const appkit::WindowState& window, graphics::Rect frame,
                const Image& behind, graphics::Point origin,
                const appkit::Recomposition& again = {}) {
    const auto content = window.content.lock();
    if (!content) {
        return;
    }
    canvas.save();
    canvas.concat(graphics::Transform::translation(frame.minX(), frame.minY()));
    content->drawContent(canvas, behind, {frame.minX() - origin.x, frame.minY() - origin.y}, again);
    canvas.restore();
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

bool overlapsAnother(const std::vector<appkit::ScreenLayout>& layouts, size_t i) {
    for (size_t j = 0; j < layouts.size(); ++j) {
        if (j != i && layouts[j].frameTopLeft.intersectionArea(layouts[i].frameTopLeft) > 0) {
            return true;
        }
    }
    return false;
}

// One side of a picture in pixels, as an image of its size would have it (one past the
// largest side an image can have when it is larger still: no such image is made).
int pixelsFor(double points, double scale) {
    const double pixels = points * scale;
    return std::isnan(pixels) || pixels <= 1
               ? 1
               : static_cast<int>(std::ceil(std::min(pixels, double{Image::kMaxSide} + 1)));
}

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
    // The whole pixels around a place on the desktop, one more on each side so that no
    // rounding of the drawing's leaves a pixel out.
    PixelBox around(const graphics::Rect& r) const {
        const graphics::Rect p = inPixels(inPicture(r), scale);
        return pixelsCovering(
            graphics::Rect::make(p.minX() - 1, p.minY() - 1, p.width() + 2, p.height() + 2), width,
            height);
    }
};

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

// Rows of the picture in an image of their own: its first row is the picture's row `top`.
struct Band {
    Image image;
    int top = 0;

    int bottom() const { return top + image.pixelHeight(); }
    uint32_t* row(int y) const { return image.row(y - top); }
    bool holdsRowsOf(const PixelBox& box) const { return box.y0 < bottom() && box.y1 > top; }
};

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

// Passes each display's part of the band through its table: all of it, or when the
// wallpaper's colours went through it already, what was drawn over them (`over`; with
// `onlyOver`, only that on every display).
void passThroughTables(const Band& band, const Scene& scene, Overdraw& over,
                       bool onlyOver = false) {
    cairo_surface_flush(band.image.surface());
    for (size_t i = 0; i < scene.layouts.size(); ++i) {
        if (!scene.gamma[i]) {
            continue;
        }
        const PixelBox box =
            pixelsCovering(inPixels(scene.inPicture(scene.layouts[i].frameTopLeft), scene.scale),
                           scene.width, scene.height);
        for (int y = std::max(box.y0, band.top); y < std::min(box.y1, band.bottom()); ++y) {
            if (!scene.gammaFirst[i] && !onlyOver) {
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

// One of this application's windows in a picture that is kept: what lay under it before it
// was drawn, and the number of the window's drawing the picture shows.
struct KeptWindow {
    size_t index = 0;
    Image below;
    uint64_t drawing = 0;
};

// Draws the band's rows of the picture: wallpapers, the menu bar, other applications'
// windows, this application's windows, then the displays' tables. With `keep`, notes what
// lies under its window and which drawing of the window is drawn.
void drawBand(const Scene& scene, const Band& band, KeptWindow* keep = nullptr) {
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
    drawOtherWindows(canvas, scene.primaryHeight());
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

// The whole picture in one image.
Image drawWhole(const Scene& scene, KeptWindow* keep = nullptr) {
    Band band{scene.wallpapersCoverAll ? Image::ofSizeUncleared(scene.bounds.size, scene.scale)
                                       : Image::ofSize(scene.bounds.size, scene.scale),
              0};
    if (band.image.isValid()) {
        drawBand(scene, band, keep);
    }
    return band.image;
}

// The last picture of a region, kept while it shows one window of this application: as long
// as nothing else in it changes but the displays' tables, the next picture puts down anew only
// what the window's drawing changed, over what lay under it, and passes the whole through the
// tables. What is kept is drawn before the tables.
struct KeptRegion {
    Scene scene;
    KeptWindow window;
    Image drawn;   // before the tables
    Image picture; // the last picture handed out
};

std::optional<KeptRegion>& keptRegion() {
    static auto* kept = new std::optional<KeptRegion>();
    return *kept;
}

bool sameWindow(const appkit::WindowState& a, const appkit::WindowState& b) {
    return a.number == b.number && a.level == b.level && a.frame == b.frame && a.alpha == b.alpha &&
           a.sharingType == b.sharingType && a.orderStamp == b.orderStamp &&
           !a.content.owner_before(b.content) && !b.content.owner_before(a.content);
}

bool sameOtherWindow(const OtherWindows::Window& a, const OtherWindows::Window& b) {
    const auto* colourA = std::get_if<graphics::RGBA>(&a.content);
    const auto* colourB = std::get_if<graphics::RGBA>(&b.content);
    const bool sameContent = colourA && colourB ? *colourA == *colourB
                                                : !colourA && !colourB &&
                                                      std::get<Image>(a.content).surface() ==
                                                          std::get<Image>(b.content).surface();
    return a.number == b.number && a.frame == b.frame && sameContent;
}

// This application's windows that show in the picture.
std::vector<size_t> windowsIn(const Scene& scene) {
    const PixelBox picture{0, 0, scene.width, scene.height};
    std::vector<size_t> shown;
    for (size_t i = 0; i < scene.windowBoxes.size(); ++i) {
        if (!scene.windowBoxes[i].intersection(picture).isEmpty()) {
            shown.push_back(i);
        }
    }
    return shown;
}

// Whether the scenes show the same before the displays' tables, but for what this
// application's windows draw.
bool showsTheSame(const Scene& a, const Scene& b) {
    const auto shownA = windowsIn(a), shownB = windowsIn(b);
    return a.bounds == b.bounds && a.scale == b.scale && a.layouts == b.layouts &&
           a.appearance == b.appearance && a.customWallpapers == b.customWallpapers &&
           std::equal(shownA.begin(), shownA.end(), shownB.begin(), shownB.end(),
                      [&](size_t i, size_t j) { return sameWindow(a.windows[i], b.windows[j]); }) &&
           std::equal(a.otherWindows.begin(), a.otherWindows.end(), b.otherWindows.begin(),
                      b.otherWindows.end(), sameOtherWindow);
}

// The pixels of the picture that the window's changed areas (its own points) touch.
std::vector<PixelBox> pixelsOf(const Scene& scene, const graphics::Rect& frame,
                               const std::vector<graphics::Rect>& areas, const PixelBox& window) {
    std::vector<PixelBox> boxes;
    for (const auto& area : areas) {
        const PixelBox box =
            scene.around(graphics::offsetBy(area, frame.minX(), frame.minY())).intersection(window);
        if (!box.isEmpty()) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

// Puts back, within the boxes, what lay under the window.
void putBack(const Image& drawn, const Image& below, const std::vector<PixelBox>& boxes) {
    cairo_surface_flush(drawn.surface());
    cairo_surface_flush(below.surface());
    Overdraw over(boxes);
    for (int y = 0; y < drawn.pixelHeight(); ++y) {
        for (const auto& [from, to] : over.runs(y)) {
            std::copy(below.row(y) + from, below.row(y) + to, drawn.row(y) + from);
        }
    }
    cairo_surface_mark_dirty(drawn.surface());
}

// The picture: what was drawn, through each display's table where it has one.
Image throughTables(const Scene& scene, const Image& drawn, Image picture) {
    if (!picture.isValid() || picture.sharesPixels()) {
        picture = Image::ofSizeUncleared(scene.bounds.size, scene.scale);
    }
    std::vector<PixelBox> tabled;
    for (size_t i = 0; i < scene.layouts.size(); ++i) {
        tabled.push_back(
            scene.gamma[i] ? pixelsCovering(inPixels(scene.inPicture(scene.layouts[i].frameTopLeft),
                                                     scene.scale),
                                            scene.width, scene.height)
                           : PixelBox{});
    }
    cairo_surface_flush(drawn.surface());
    for (int y = 0; y < scene.height; ++y) {
        const uint32_t* from = drawn.row(y);
        uint32_t* to = picture.row(y);
        int x = 0;
        for (size_t i = 0; i < tabled.size(); ++i) {
            const PixelBox& box = tabled[i];
            if (y < box.y0 || y >= box.y1 || box.isEmpty()) {
                continue;
            }
            std::copy(from + x, from + box.x0, to + x);
            scene.gamma[i]->applyInto(from, to, box.x0, box.x1);
            x = box.x1;
        }
        std::copy(from + x, from + scene.width, to + x);
    }
    cairo_surface_mark_dirty(picture.surface());
    return picture;
}

// The kept drawing with the window drawn anew where it changed, through the tables; none
// when anything else in the scene changed.
std::optional<Image> redrawKept(const Scene& scene) {
    auto& kept = keptRegion();
    if (!kept || !showsTheSame(kept->scene, scene)) {
        return std::nullopt;
    }
    const Image& drawn = kept->drawn;
    KeptWindow& window = kept->window;
    const auto& state = scene.windows[window.index];
    const PixelBox box = scene.windowBoxes[window.index];
    const graphics::Rect frame = flipped(state.frame, scene.primaryHeight());
    std::optional<std::vector<PixelBox>> redrawn;
    appkit::Recomposition again{window.drawing, {}};
    again.limit = [&](const appkit::WindowChange& change) {
        redrawn = change.areas && change.drawing == window.drawing + 1
                      ? pixelsOf(scene, frame, *change.areas, box)
                      : std::vector<PixelBox>{box};
        window.drawing = change.drawing;
        putBack(drawn, window.below, *redrawn);
        return redrawn;
    };
    cairo_t* cr = cairo_create(drawn.surface());
    cairo_scale(cr, scene.scale, scene.scale);
    {
        Canvas canvas(cr, scene.scale);
        canvas.concat(graphics::Transform::translation(-scene.bounds.minX(), -scene.bounds.minY()));
        drawWindow(canvas, state, frame, window.below, scene.bounds.origin, again);
    }
    cairo_destroy(cr);
    if (!redrawn) { // the window drew nothing: what lay under it shows
        putBack(drawn, window.below, {box});
    }
    kept->picture = throughTables(scene, drawn, std::move(kept->picture));
    return kept->picture;
}

// The picture drawn whole; kept, drawn before the tables, where it shows only one window of
// this application on displays that do not overlap.
Image drawKept(Scene scene) {
    auto& kept = keptRegion();
    kept.reset();
    const auto shown = windowsIn(scene);
    for (size_t i = 0; i < scene.layouts.size(); ++i) {
        if (shown.size() != 1 || overlapsAnother(scene.layouts, i)) {
            return drawWhole(scene);
        }
    }
    Scene untabled = scene;
    std::fill(untabled.gamma.begin(), untabled.gamma.end(), std::nullopt);
    std::fill(untabled.gammaFirst.begin(), untabled.gammaFirst.end(), false);
    KeptWindow window{shown.front(), Image(), 0};
    Image drawn = drawWhole(untabled, &window);
    if (!drawn.isValid() || !window.below.isValid()) {
        return drawWhole(scene);
    }
    Image picture = throughTables(scene, drawn, Image());
    kept = KeptRegion{std::move(scene), std::move(window), std::move(drawn), picture};
    return picture;
}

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
    const int rows =
        scene.scalesPictures
            ? scene.height
            : static_cast<int>(std::max<size_t>(1, kBandBytes / (4 * size_t(scene.width))));
    const auto bands = bandsOf(scene.drawnOver, scene.height, rows);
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
    const int stride = cairo_image_surface_get_stride(buffer.surface());
    for (const auto& [top, bottom] : bands) {
        // The band's rows at the start of the buffer, as an image of their own.
        cairo_surface_t* view = cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(buffer.surface()), CAIRO_FORMAT_ARGB32, scene.width,
            bottom - top, stride);
        const Band band{Image::wrap(view, scene.scale), top};
        cairo_surface_destroy(view);
        if (!scene.wallpapersCoverAll) {
            std::fill_n(band.row(top), size_t(stride / 4) * size_t(bottom - top), 0u);
        }
        drawBand(scene, band);
        cairo_surface_flush(band.image.surface());
        for (int y = top; y < bottom; ++y) {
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
    const PixelBox box = pixelsCovering(region, picture.pixelWidth(), picture.pixelHeight());
    cairo_surface_flush(picture.surface());
    for (int y = box.y0; y < box.y1; ++y) {
        lookup.apply(picture.row(y), box.x0, box.x1);
    }
    cairo_surface_mark_dirty(picture.surface());
}

Image DesktopPicture::render(double scale) {
    const auto layouts = SimulatedDesktop::shared().windowServer().screenLayouts();
    if (layouts.empty()) {
        return Image(1, 1, scale);
    }
    // An invalid picture, when too large to draw, carries the reason to the caller.
    return drawWhole(gather(layouts, boundsOf(layouts), scale, false));
}

Image DesktopPicture::renderRegion(const graphics::Rect& bounds, double scale) {
    const auto layouts = SimulatedDesktop::shared().windowServer().screenLayouts();
    if (layouts.empty()) {
        return Image::ofSize(bounds.size, scale);
    }
    Scene scene = gather(layouts, bounds, scale, false);
    if (auto picture = redrawKept(scene)) {
        return *picture;
    }
    return drawKept(std::move(scene));
}

Image DesktopPicture::captureDisplay(displays::DisplayID id, double scale) {
    const auto layouts = SimulatedDesktop::shared().windowServer().screenLayouts();
    for (const auto& l : layouts) {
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
        return Image(1, 1, scale).writePNG(path) || fail(why);
    }
    const graphics::Rect bounds = boundsOf(layouts);
    if (const auto refused =
            Image::refuseOversized(bounds.width() * scale, bounds.height() * scale, scale)) {
        return fail(refused->error());
    }
    const Scene scene = gather(layouts, bounds, scale, false);
    // Whole pixels all round: the black under the screens leaves no pixel translucent.
    render::PngRows png(path, scene.width, scene.height,
                        isWhole(bounds.width() * scale) && isWhole(bounds.height() * scale));
    if (png.failed() || !streamBands(scene, png, &why) || !png.finish()) {
        std::remove(path.c_str()); // no picture cut short is left behind
        return fail(why);
    }
    return true;
}

} // namespace platform::sim
