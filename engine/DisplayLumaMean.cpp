/*
 * Measures a captured frame's brightness from its luma plane. `averageLuminance` locks the buffer
 * for the whole measurement, checks that plane 0 holds every row, then adds up the first quarter
 * of the picture's samples one row at a time with `sumOfBytes`, which uses SSE2 where it is
 * available.
 */
#include "engine/DisplayLumaMean.hpp"

#include "foundation/Logger.hpp"

#include <cmath>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace noctavo {

namespace {

// Keeps the base address locked for exactly as long as this object lives, so every return from
// `averageLuminance`, including the early ones, unlocks it.
struct Locked {
    const platform::capture::PixelBuffer& buffer;
    explicit Locked(const platform::capture::PixelBuffer& b) : buffer(b) { b.lockBaseAddress(); }
    ~Locked() { buffer.unlockBaseAddress(); }
};

bool holdsEveryRow(const platform::capture::PixelBuffer& buffer, size_t width, size_t height) {
    const size_t bytesPerRow = buffer.bytesPerRowOfPlane(0);
    size_t needed = 0;
    // A row shorter than the picture's width, a row count whose byte total overflows `size_t`, and
    // a plane smaller than rows × bytesPerRow are all refused before any byte is read.
    if (bytesPerRow < width || __builtin_mul_overflow(bytesPerRow, height, &needed) ||
        buffer.dataSizeOfPlane(0) < needed) {
        kelvara::log.error("Luma plane refused: " + std::to_string(buffer.dataSizeOfPlane(0)) +
                           " bytes for " + std::to_string(height) + " rows of " +
                           std::to_string(bytesPerRow) + " bytes (" + std::to_string(width) +
                           " pixels)");
        return false;
    }
    return true;
}

} // namespace

uint64_t sumOfBytes(const uint8_t* bytes, size_t count) {
    uint64_t total = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Two running sums of absolute differences against zero: eight byte sums a lane each.
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, b = zero;
    // Each iteration takes 32 bytes. `_mm_sad_epu8` against zero adds up each group of eight bytes
    // into a 64-bit lane. With count 70, the loop covers 64 bytes and the scalar loop below adds
    // the last 6.
    for (; i + 32 <= count; i += 32) {
        const auto* p = reinterpret_cast<const __m128i*>(bytes + i);
        a = _mm_add_epi64(a, _mm_sad_epu8(_mm_loadu_si128(p), zero));
        b = _mm_add_epi64(b, _mm_sad_epu8(_mm_loadu_si128(p + 1), zero));
    }
    alignas(16) uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi64(a, b));
    total = lanes[0] + lanes[1];
#endif
    for (; i < count; ++i) {
        total += bytes[i];
    }
    return total;
}

float averageLuminance(const platform::capture::PixelBuffer& buffer) {
    const Locked locked(buffer);
    const uint8_t* base = buffer.baseAddressOfPlane(0);
    if (!base) {
        return 0;
    }
    const size_t width = buffer.width() > 0 ? size_t(buffer.width()) : 0;
    const size_t height = buffer.height() > 0 ? size_t(buffer.height()) : 0;
    const size_t count = width * height / 4;
    if (count == 0) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (!holdsEveryRow(buffer, width, height)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    // The first `count` samples of the picture, row by row, leaving each row's padding out.
    const size_t bytesPerRow = buffer.bytesPerRowOfPlane(0);
    uint64_t total = 0;
    size_t left = count;
    // Example: 384×216 gives count 20736, which is exactly 54 rows of 384 samples. A count that
    // ends partway through a row only takes that row's remainder.
    for (const uint8_t* row = base; left > 0; row += bytesPerRow) {
        const size_t take = left < width ? left : width;
        total += sumOfBytes(row, take);
        left -= take;
    }
    return static_cast<float>(static_cast<double>(total) / static_cast<double>(count));
}

} // namespace noctavo
