#include "platform/sim/WideLookup.hpp"

#include <immintrin.h>

namespace platform::sim {

bool WideLookup::available() {
    static const bool can = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return can;
}

// Every function below uses the wide instructions; each says so itself, as the compilers the
// project builds with agree on this attribute and not on a pragma around a region.
#define WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

struct Table {
    __m512i quarter[4];

    WIDE explicit Table(const uint8_t* bytes) {
        for (int i = 0; i < 4; ++i) {
            quarter[i] = _mm512_loadu_si512(bytes + 64 * i);
        }
    }
    // Each byte of `index` through the table: the low seven bits pick within a half, the top
    // bit picks the half.
    WIDE __m512i operator()(__m512i index) const {
        const __m512i low = _mm512_permutex2var_epi8(quarter[0], index, quarter[1]);
        const __m512i high = _mm512_permutex2var_epi8(quarter[2], index, quarter[3]);
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
    }
};

// Takes whole blocks of sixteen opaque pixels through `lookUp`, until a block holds a
// translucent one or fewer than sixteen remain.
template <class LookUp>
WIDE int opaqueBlocks(const uint32_t* from, uint32_t* to, int count, const LookUp& lookUp) {
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    int done = 0;
    for (; count - done >= 16; done += 16) {
        const __m512i pixels = _mm512_loadu_si512(from + done);
        if (_mm512_cmpge_epu32_mask(pixels, opaque) != 0xFFFF) {
            break;
        }
        _mm512_storeu_si512(to + done, _mm512_or_si512(lookUp(pixels), opaque));
    }
    return done;
}

// A stored pixel's bytes in memory: blue, green, red, alpha; each through its own table.
struct ThreeTables {
    Table red, green, blue;

    WIDE __m512i operator()(__m512i pixels) const {
        constexpr __mmask64 greenBytes = 0x2222222222222222ull;
        constexpr __mmask64 redBytes = 0x4444444444444444ull;
        const __m512i blueAndGreen =
            _mm512_mask_blend_epi8(greenBytes, blue(pixels), green(pixels));
        return _mm512_mask_blend_epi8(redBytes, blueAndGreen, red(pixels));
    }
};

} // namespace

WIDE int WideLookup::applyToOpaque(const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                                   const uint32_t* from, uint32_t* to, int count) {
    if (red == green && green == blue) {
        const Table all(red);
        return opaqueBlocks(from, to, count, all);
    }
    const ThreeTables tables{Table(red), Table(green), Table(blue)};
    return opaqueBlocks(from, to, count, tables);
}

#undef WIDE

} // namespace platform::sim
