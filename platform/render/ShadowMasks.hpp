#pragma once

#include "platform/render/ExactInputCache.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render {

// Blurred alpha masks for shadows, kept by what they were made from: the exact alpha of the
// layer that casts the shadow (so its shape and size), and the blur's deviation (its radius
// at the backing scale). Views whose shadows do not change from frame to frame - nearly all
// of them - pay for the blur once. Main thread only.
class ShadowMasks {
public:
    static ShadowMasks& shared();

    // The alpha of an ARGB32 image surface, blurred by `sigma` pixels, as an A8 surface of the
    // same size. The caller takes a reference; null when no surface can be made.
    cairo_surface_t* blurredAlpha(cairo_surface_t* layer, double sigma);
    // A mask made earlier for a layer drawn again, brought up to its pixels now: `mask` was
    // blurred by `sigma` from `alpha` (rows packed). Only the columns where the alpha changed,
    // and those the blur carries the change to, are blurred again: in place when the caller
    // holds the only reference to the mask, in a copy otherwise. Leaves the layer's alpha now
    // in `alpha`; the caller takes a reference to the answer. Null when the earlier mask
    // cannot serve (another size), and then nothing changes.
    cairo_surface_t* blurredAgain(cairo_surface_t* layer, double sigma, cairo_surface_t* mask,
                                  std::vector<uint8_t>& alpha);
    // The alpha the last call read from its layer, rows packed.
    const std::vector<uint8_t>& lastAlpha() const { return alpha_; }

    size_t entryCount() const { return masks_.entryCount(); }
    size_t byteCount() const { return masks_.byteCount(); }
    // Bounds the memory the masks keep; the least recently used go first.
    static constexpr size_t kByteBudget = 16 << 20;
    static constexpr size_t kMaxEntries = 64;

private:
    ShadowMasks() = default;

    struct Key {
        uint64_t digest; // of the alpha: most misses end here, before a full compare
        int width;
        int height;
        int64_t sigma; // in 1/256 pixel
        bool operator==(const Key&) const = default;
    };
    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const;
    };
    using Mask = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

    ExactInputCache<Key, Mask> masks_{kByteBudget, kMaxEntries};
    std::vector<uint8_t> alpha_; // scratch: the layer's alpha, tightly packed
};

} // namespace platform::render
