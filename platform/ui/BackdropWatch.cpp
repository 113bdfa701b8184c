/*
 * Keeps a copy of the backdrop pixels that a tree's materials read, so that the next frame can
 * tell whether they changed. remember runs after a frame: it merges that frame's readers into the
 * kept list and copies the rows under their painted areas. check runs before the next frame: it
 * drops readers whose node is gone and compares backdrop, scale, origin and pixels with what was
 * kept. When anything differs, it tells every reader to redraw. Both sides compute the region
 * through regionIn, so the compared box and the stored box agree.
 */
#include "platform/ui/BackdropWatch.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

namespace platform::ui {

render::PixelBox BackdropWatch::regionIn(const render::Image& backdrop, Point origin) const {
    Rect area{};
    for (const auto& reader : readers_) {
        if (const auto cell = reader.lock(); cell && *cell) {
            const Rect r = (*cell)->paintedArea();
            // Empty areas are skipped rather than united.
            area = area.isEmpty() ? r : r.isEmpty() ? area : unionOf(area, r);
        }
    }
    const double s = backdrop.scale();
    // floor and ceil widen the box to every pixel the area touches. Example: x from 10.25 to 20.5
    // at scale 2 gives columns 20 up to 41.
    const render::PixelBox box{static_cast<int>(std::floor((area.minX() + origin.x) * s)),
                               static_cast<int>(std::floor((area.minY() + origin.y) * s)),
                               static_cast<int>(std::ceil((area.maxX() + origin.x) * s)),
                               static_cast<int>(std::ceil((area.maxY() + origin.y) * s))};
    return box.intersection({0, 0, backdrop.pixelWidth(), backdrop.pixelHeight()});
}

bool BackdropWatch::holdsTheSame(const render::Image& backdrop, const render::PixelBox& box,
                                 bool unchanged) const {
    const size_t rowBytes = static_cast<size_t>(box.width()) * 4;
    // A different box, or a store of the wrong size, counts as changed without reading any pixels.
    if (box != box_ || pixels_.size() != rowBytes * static_cast<size_t>(box.height())) {
        return false;
    }
    if (unchanged) {
        return true;
    }
    // The flush brings drawing still pending on the cairo surface into memory before its rows are
    // read.
    cairo_surface_flush(backdrop.surface());
    for (int y = box.y0; y < box.y1; ++y) {
        if (std::memcmp(backdrop.row(y) + box.x0, pixels_.data() + (y - box.y0) * rowBytes,
                        rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

void BackdropWatch::check(const render::Image* backdrop, Point origin, bool unchanged) {
    std::erase_if(readers_, [](const auto& reader) {
        const auto cell = reader.lock();
        return !cell || !*cell;
    });
    if (readers_.empty()) {
        return;
    }
    changed_ = !backdrop || !backdrop->isValid() || backdrop->scale() != scale_ ||
               origin != origin_ ||
               !holdsTheSame(*backdrop, regionIn(*backdrop, origin), unchanged);
    if (changed_) {
        // The pruning above leaves only readers whose lock yields a live node, so each dereference
        // here is of a live node.
        for (const auto& reader : readers_) {
            (*reader.lock())->noteDrawingChanged();
        }
    }
}

void BackdropWatch::remember(const std::vector<std::weak_ptr<Node*>>& readers,
                             const render::Image* backdrop, Point origin) {
    // After a change every reader was drawn anew, so only this frame's readers are kept.
    if (changed_) {
        readers_.clear();
    }
    for (const auto& reader : readers) {
        const auto cell = reader.lock();
        // Readers are told apart by the node cell they lock to, so a reader seen again is not
        // added twice.
        if (std::none_of(readers_.begin(), readers_.end(),
                         [&cell](const auto& r) { return r.lock() == cell; })) {
            readers_.push_back(reader);
        }
    }
    if (readers_.empty() || !backdrop || !backdrop->isValid()) {
        pixels_.clear();
        box_ = {};
        return;
    }
    const render::PixelBox box = regionIn(*backdrop, origin);
    if (!changed_ && box == box_ && backdrop->scale() == scale_ && origin == origin_) {
        return; // what is kept is what they read
    }
    box_ = box;
    scale_ = backdrop->scale();
    origin_ = origin;
    const size_t rowBytes = static_cast<size_t>(box.width()) * 4;
    // max(0, …) keeps an empty or inverted box from giving a negative size.
    pixels_.resize(rowBytes * static_cast<size_t>(std::max(0, box.height())));
    cairo_surface_flush(backdrop->surface());
    for (int y = box.y0; y < box.y1; ++y) {
        std::memcpy(pixels_.data() + (y - box.y0) * rowBytes, backdrop->row(y) + box.x0, rowBytes);
    }
    // Cleared only after the copy, so the next remember can skip copying while nothing changes.
    changed_ = false;
}

} // namespace platform::ui
