#include "platform/sim/KeptRegion.hpp"

#include "platform/appkit/WindowTypes.hpp"

#include <algorithm>
#include <cairo.h>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace platform::sim {

using render::Canvas;
using render::Image;

namespace {

// What is kept of the last region drawn, whose scene is the last one drawn.
struct Kept {
    KeptWindow window;
    Image drawn;   // before the tables
    Image picture; // the last picture handed out
};

std::optional<Kept>& keptRegion() {
    static auto* kept = new std::optional<Kept>();
    return *kept;
}

// The scene of the last picture of a region.
std::optional<Scene>& lastScene() {
    static auto* scene = new std::optional<Scene>();
    return *scene;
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
    // The displays with a table, left to right (they do not overlap).
    std::vector<std::pair<PixelBox, const GammaLookup*>> tabled;
    for (size_t i = 0; i < scene.layouts.size(); ++i) {
        const PixelBox box = scene.displayPixels(i);
        if (scene.gamma[i] && !box.isEmpty()) {
            tabled.emplace_back(box, &*scene.gamma[i]);
        }
    }
    std::sort(tabled.begin(), tabled.end(),
              [](const auto& a, const auto& b) { return a.first.x0 < b.first.x0; });
    cairo_surface_flush(drawn.surface());
    for (int y = 0; y < scene.height; ++y) {
        const uint32_t* from = drawn.row(y);
        uint32_t* to = picture.row(y);
        int x = 0;
        for (const auto& [box, table] : tabled) {
            if (y >= box.y0 && y < box.y1) {
                std::copy(from + x, from + box.x0, to + x);
                table->applyInto(from, to, box.x0, box.x1);
                x = box.x1;
            }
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
    const auto& last = lastScene();
    if (!kept || !last || !showsTheSame(*last, scene)) {
        return std::nullopt;
    }
    const Image& drawn = kept->drawn;
    KeptWindow& window = kept->window;
    // The one window shown, as it is in this scene: other windows may come and go before it.
    const size_t index = windowsIn(scene).front();
    const auto& state = scene.windows[index];
    const PixelBox box = scene.windowBoxes[index];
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
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        kept.reset();
        return std::nullopt;
    }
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

// Whether a picture of the scene drawn whole is worth keeping: it shows only one window of
// this application, on displays that do not overlap, and the scene stayed since the last
// picture (one that changes from picture to picture would not use what is kept, which costs
// two copies of the picture).
bool worthKeeping(const Scene& scene, const std::vector<size_t>& shown) {
    const auto& last = lastScene();
    if (shown.size() != 1 || !last || !showsTheSame(*last, scene)) {
        return false;
    }
    for (size_t i = 0; i < scene.layouts.size(); ++i) {
        if (overlapsAnother(scene.layouts, i)) {
            return false;
        }
    }
    return true;
}

// The picture drawn whole; kept, drawn before the tables, when that is worth it.
Image drawKept(const Scene& scene) {
    auto& kept = keptRegion();
    kept.reset();
    const auto shown = windowsIn(scene);
    const bool keep = worthKeeping(scene, shown);
    lastScene() = scene;
    if (!keep) {
        return drawWhole(scene);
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
    kept = Kept{std::move(window), std::move(drawn), picture};
    return picture;
}

} // namespace

Image KeptRegion::draw(const Scene& scene) {
    if (auto picture = redrawKept(scene)) {
        return *picture;
    }
    return drawKept(scene);
}

} // namespace platform::sim
