/*
 * Caches blurred alpha masks of image surfaces, keyed by a digest of their alpha, their size and
 * their sigma, and updates a held mask only in the columns whose alpha changed. blurredAlpha reads
 * a layer's alpha into the member buffer alpha_. It then returns a new reference to a kept mask
 * whose alpha matches byte for byte, or it makes, blurs and stores a new one. blurredAgain
 * compares the layer's alpha with the caller's previous alpha and blurs again only the changed
 * columns, widened by the blur's reach. It copies the mask first when others hold it, then swaps
 * the new alpha into the caller's vector.
 */
#include "platform/render/ShadowMasks.hpp"

#include "platform/render/PixelFilters.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::render {

namespace {

// A quick 64-bit digest of the bytes, eight at a time; a match is confirmed byte for byte.
uint64_t digest(const std::vector<uint8_t>& bytes) {
    // The length takes part in the digest from the start, before any byte does.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
    const size_t words = bytes.size() / 8;
    for (size_t i = 0; i < words; ++i) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i * 8, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    // The size % 8 trailing bytes, one at a time: for 21 bytes, two words, then bytes 16 to 20.
    for (size_t i = words * 8; i < bytes.size(); ++i) {
        h = (h ^ bytes[i]) * 0xC4CEB9FE1A85EC53ull;
    }
    return h ^ (h >> 29);
}

// The alpha bytes of a row of ARGB32 pixels.
void alphaOfPixels(const uint32_t* pixels, int width, uint8_t* out) {
    int x = 0;
#if defined(__SSE2__)
    // Shifting each 32-bit pixel right by 24 leaves its alpha, 0 to 255, in the low byte of its
    // lane.
    const auto alphas = [&](int at) {
        return _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at)), 24);
    };
    for (; x + 16 <= width; x += 16) {
        // No value exceeds 255, so the signed pack to 16 bits and the unsigned pack to 8 never
        // saturate, and the 16 alphas land in pixel order.
        const __m128i low = _mm_packs_epi32(alphas(x), alphas(x + 4));
        const __m128i high = _mm_packs_epi32(alphas(x + 8), alphas(x + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < width; ++x) {
        out[x] = static_cast<uint8_t>(pixels[x] >> 24);
    }
}

// The first of the n bytes where a and b differ; n when none does.
int firstDifference(const uint8_t* a, const uint8_t* b, int n) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= n; x += 16) {
        const int same = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x))));
        // A set bit marks an equal byte, so the lowest clear bit is the first difference: same =
        // 0xFFFB gives ctz(0x0004) = 2, so x + 2.
        if (same != 0xFFFF) {
            return x + __builtin_ctz(~same & 0xFFFF);
        }
    }
#endif
    while (x < n && a[x] == b[x]) {
        ++x;
    }
    return x;
}

// One past the last of the bytes from `from` to `n` where a and b differ; `from` when none does.
int lastDifference(const uint8_t* a, const uint8_t* b, int from, int n) {
    int end = n;
#if defined(__SSE2__)
    // Whole 16-byte blocks lying at or after `from`, scanned from the right; the bytes left over
    // fall to the loop below.
    for (; end - 16 >= from; end -= 16) {
        const int same = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + end - 16)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + end - 16))));
        if (same != 0xFFFF) {
            // clz counts from bit 31, so it is 16 plus the zeros above the highest differing byte.
            // A difference at byte 15 of the block gives clz 16 and returns end; one at byte 0
            // gives clz 31 and returns end - 15.
            return end - __builtin_clz(~same & 0xFFFF) + 16;
        }
    }
#endif
    while (end > from && a[end - 1] == b[end - 1]) {
        --end;
    }
    return end;
}

// The surface's alpha, one byte a pixel, rows packed.
void readAlpha(cairo_surface_t* surface, int width, int height, std::vector<uint8_t>& alpha) {
    alpha.resize(static_cast<size_t>(width) * height);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + y * stride;
        uint8_t* out = alpha.data() + static_cast<size_t>(y) * width;
        if (format == CAIRO_FORMAT_A8) {
            std::memcpy(out, row, static_cast<size_t>(width));
        } else if (format == CAIRO_FORMAT_ARGB32) {
            alphaOfPixels(reinterpret_cast<const uint32_t*>(row), width, out);
        } else {
            std::memset(out, 0xFF, static_cast<size_t>(width)); // formats without alpha
        }
    }
}

// A new A8 surface holding the packed alpha; null when cairo cannot make one.
cairo_surface_t* maskFrom(const std::vector<uint8_t>& alpha, int width, int height) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return nullptr;
    }
    unsigned char* data = cairo_image_surface_get_data(mask);
    const ptrdiff_t stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < height; ++y) {
        std::memcpy(data + y * stride, alpha.data() + static_cast<size_t>(y) * width,
                    static_cast<size_t>(width));
    }
    // The bytes were written behind cairo's back, so it must drop anything it cached about the
    // surface.
    cairo_surface_mark_dirty(mask);
    return mask;
}

// The columns [first, last) where two packed planes of alpha differ; empty when they do not.
std::pair<int, int> changedColumns(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                   int width, int height) {
    int first = width, last = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = a.data() + static_cast<size_t>(y) * width;
        const uint8_t* q = b.data() + static_cast<size_t>(y) * width;
        // Searching only up to `first` is enough to find a new leftmost difference. A row that
        // returns `first` may still differ further right, so its right end is searched from the
        // columns already counted. For width 10, row 0 differing at 3 and 6 gives [3, 7); row 1
        // differing at 8 widens it to [3, 9).
        const int x = firstDifference(p, q, first);
        if (x == width) {
            continue; // the same row, and no column found to differ yet
        }
        first = std::min(first, x);
        last = std::max(last, lastDifference(p, q, std::max(last, first), width));
    }
    // With no difference, first stays at width and last at 0, which gives the empty range {width,
    // width}.
    return {first, std::max(first, last)};
}

} // namespace

ShadowMasks& ShadowMasks::shared() {
    // Allocated once and never deleted, so no destructor runs at program exit.
    static auto* masks = new ShadowMasks();
    return *masks;
}

cairo_surface_t* ShadowMasks::blurredAlpha(cairo_surface_t* layer, double sigma) {
    if (cairo_surface_get_type(layer) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_status(layer) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    const int width = cairo_image_surface_get_width(layer);
    const int height = cairo_image_surface_get_height(layer);
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    readAlpha(layer, width, height, alpha_);
    // Sigma is rounded to 1/256 pixel: 2.5 gives 640, so sigmas closer than 1/512 can share a key.
    const Key key{digest(alpha_), width, height, std::llround(sigma * 256)};
    // Digests can collide, so a kept mask is used only when its stored alpha equals the layer's
    // alpha byte for byte.
    if (const Mask* kept = masks_.find(key, [&](const auto& alpha) { return alpha == alpha_; })) {
        return cairo_surface_reference(kept->get());
    }
    Mask mask(maskFrom(alpha_, width, height));
    if (!mask) {
        return nullptr;
    }
    blur(mask.get(), sigma);
    // One reference goes to the caller; the cache keeps the one held by `mask`.
    cairo_surface_t* made = cairo_surface_reference(mask.get());
    // For a 100 x 50 layer: 5000 alpha bytes, counted as 10000.
    const size_t bytes = 2 * alpha_.size(); // the alpha kept to compare and the mask
    masks_.insert(key, alpha_, std::move(mask), bytes);
    return made;
}

cairo_surface_t* ShadowMasks::blurredAgain(cairo_surface_t* layer, double sigma,
                                           cairo_surface_t* mask, std::vector<uint8_t>& alpha) {
    if (cairo_surface_get_type(layer) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_status(layer) != CAIRO_STATUS_SUCCESS || !mask ||
        cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(mask) != CAIRO_FORMAT_A8) {
        return nullptr;
    }
    const int width = cairo_image_surface_get_width(layer);
    const int height = cairo_image_surface_get_height(layer);
    if (width <= 0 || height <= 0 || cairo_image_surface_get_width(mask) != width ||
        cairo_image_surface_get_height(mask) != height ||
        alpha.size() != static_cast<size_t>(width) * height) {
        return nullptr;
    }
    readAlpha(layer, width, height, alpha_);
    const auto [first, last] = changedColumns(alpha, alpha_, width, height);
    cairo_surface_t* made = cairo_surface_reference(mask);
    // The caller's own reference and `made` account for two; copy only when there is a change to
    // write.
    if (first < last && cairo_surface_get_reference_count(mask) > 2) {
        // Others hold the mask as it is (the kept masks, a layer put down now): a copy.
        cairo_surface_destroy(made);
        made = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(made);
            return nullptr;
        }
        cairo_surface_flush(mask);
        std::memcpy(cairo_image_surface_get_data(made), cairo_image_surface_get_data(mask),
                    static_cast<size_t>(cairo_image_surface_get_stride(made)) * height);
        cairo_surface_mark_dirty(made);
    }
    if (first < last) {
        const int reach = blurReach(sigma);
        // Columns within the reach of a change depend on it: changed [40, 45) with reach 6
        // rewrites [34, 51).
        blurAlphaColumns(alpha_.data(), made, first - reach, last + reach, sigma);
    }
    // The caller's vector now holds this layer's alpha for the next comparison; alpha_ gets the
    // old bytes, which the next readAlpha overwrites.
    alpha.swap(alpha_);
    return made;
}

// Deleter for Mask: releases the cache's reference when a kept mask is dropped.
void ShadowMasks::SurfaceRelease::operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
}

} // namespace platform::render
