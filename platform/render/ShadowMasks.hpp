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
