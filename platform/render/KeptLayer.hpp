#pragma once

#include "platform/graphics/Path.hpp"
#include "platform/render/PixelBox.hpp"
#include "platform/render/PixelFilters.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render {

// Pixels a canvas drew for a layer (or for a whole drawing, or a material's blurred copy of
// what lies behind it), kept between frames by whoever draws it, so that a later frame puts them
// down again instead of drawing the same content: the content after its colour adjustment, where it
// landed, the drawing's transform, and the blurred alpha of its shadow. The owner tells the canvas
// whether the content changed (by a count of its own changes); nothing here compares pixels. The
// memory all kept layers hold is bounded: past it, those used least recently give their pixels up.
// Main thread only.
class KeptLayer {
public:
    KeptLayer() = default;
    ~KeptLayer();
    KeptLayer(const KeptLayer&) = delete;
    KeptLayer& operator=(const KeptLayer&) = delete;

    bool holdsPixels() const { return surface_ != nullptr; }
    // For a kept drawing: whether its last whole drawing read the pixels under it in its own
    // target (a material blurring what was drawn before it). Such a drawing cannot be drawn
    // in parts: what lies around a part is the last frame's, not what was drawn before.
    bool readsItsTarget() const { return readsItsTarget_; }
    // Gives the pixels up: the next frame draws the content again.
    void clear();

    size_t byteCount() const;
    // What all kept layers hold together.
    static size_t totalByteCount();
    static constexpr size_t kByteBudget = 48 << 20;
    // A layer larger than this is drawn every time: kept, it would push out all others.
    static constexpr size_t kLargestKept = kByteBudget / 3;

private:
    friend class Canvas;

    // Where the pixels landed: their box, and the drawing's transform (user to device space).
    struct Place {
        PixelBox box;
        std::array<double, 6> matrix{};
        bool operator==(const Place&) const = default;
    };

    // Takes over the pixels (and the shadow mask, if any: a reference each) drawn for `place`.
    void keep(cairo_surface_t* surface, const Place& place, uint64_t contentStamp,
              const ColorAdjustment& adjustment);
    // The shadow mask made from the layer's pixels as they are now, and their alpha (rows
    // packed): a later frame that draws the layer anew blurs only where the alpha changed.
    void keepMask(cairo_surface_t* mask, double sigma, const std::vector<uint8_t>& alpha);
    // The coverage of the path the layer is put down through (a clip's shape), rasterised where
    // the layer lands: kept while the path and the place stay, so that a layer drawn anew under
    // an unchanged clip does not rasterise its shape again.
    cairo_surface_t* keptFillMask(const graphics::Path& path, bool evenOdd,
                                  const Place& place) const;
    void keepFillMask(cairo_surface_t* mask, const graphics::Path& path, bool evenOdd,
                      const Place& place);
    // Marks the layer as the most recently used.
    void touch();

    cairo_surface_t* surface_ = nullptr;
    cairo_surface_t* mask_ = nullptr;
    cairo_surface_t* fillMask_ = nullptr;
    graphics::Path fillMaskPath_;
    bool fillMaskEvenOdd_ = false;
    Place fillMaskPlace_;
    double maskSigma_ = 0;
    std::vector<uint8_t> maskAlpha_; // what the mask was blurred from
    bool maskCurrent_ = false;       // made from the pixels kept now
    // For a kept blurred copy (see Canvas::blurBehind): the blur's deviation.
    double sigma_ = 0;
    // A box of the kept pixels where every one is opaque (found when first asked; see
    // Canvas::composite), and whether it was found.
    PixelBox opaque_;
    bool opaqueFound_ = false;
    Place place_;
    uint64_t contentStamp_ = 0;
    ColorAdjustment adjustment_;
    bool readsItsTarget_ = false;
    bool listed_ = false;
    std::list<KeptLayer*>::iterator used_;
};

} // namespace platform::render
