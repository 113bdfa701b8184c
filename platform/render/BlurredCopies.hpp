#pragma once

#include "platform/render/ExactInputCache.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render {

// Blurred copies of what lies behind translucent materials, kept by exactly what they were
// made from: the pixels read from behind and the blur's deviation. A panel redrawn because a
// value in it changed reads the same desktop behind its material, so it pays for a compare and
// a copy instead of a full-frame blur. Main thread only.
class BlurredCopies {
public:
    static BlurredCopies& shared();

    // Blurs the pixels of an ARGB32 image surface in place, as blur() does; when the same
    // pixels were blurred by the same deviation before, the kept result is copied in instead.
    void blur(cairo_surface_t* surface, double sigma);

    size_t entryCount() const { return copies_.entryCount(); }
    size_t byteCount() const { return copies_.byteCount(); }
    // Bounds the memory kept; the least recently used go first.
    static constexpr size_t kByteBudget = 32 << 20;
    static constexpr size_t kMaxEntries = 8;

private:
    BlurredCopies() = default;

    struct Key {
        int width;
        int height;
        int64_t sigma; // in 1/256 pixel
        bool operator==(const Key&) const = default;
    };

    // The pixels before the blur are the input; the value is the pixels after it, rows packed.
    ExactInputCache<Key, std::vector<uint8_t>> copies_{kByteBudget, kMaxEntries};
};

} // namespace platform::render
