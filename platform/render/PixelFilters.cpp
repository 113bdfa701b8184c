#include "platform/render/PixelFilters.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::render {

namespace {

// A box of 2 * radius + 1 samples whose average is taken with a fixed-point reciprocal:
// (sum * reciprocal + half) >> shift is the sum divided by the width, rounded. A sum is at
// most 255 * width, so the product stays within 32 bits.
struct Box {
    static constexpr int shift = 23;
    static constexpr uint32_t half = 1u << (shift - 1);
    int radius;
    uint32_t reciprocal;

    explicit Box(int r)
        : radius(r), reciprocal(static_cast<uint32_t>(
                         std::lround(static_cast<double>(1u << shift) / (2 * r + 1)))) {}
    uint8_t average(uint32_t sum) const {
        return static_cast<uint8_t>((sum * reciprocal + half) >> shift);
    }
};

// Three boxes whose variances add up to sigma squared approach a Gaussian of deviation sigma.
// A box of radius r has a variance of r (r + 1) / 3; the passes mix two neighbouring radii to
// come closest.
struct Boxes {
    Box pass[3];
};

// How far the three passes together carry a pixel, each way.
int reachOf(const Boxes& boxes) {
    return boxes.pass[0].radius + boxes.pass[1].radius + boxes.pass[2].radius;
}

Boxes boxesFor(double sigma) {
    const double target = sigma * sigma;
    const int r = std::max(1, static_cast<int>(std::floor((std::sqrt(1 + 4 * target) - 1) / 2)));
    auto variance = [](int radius) { return radius * (radius + 1) / 3.0; };
    int wider = 0; // how many of the three passes take radius r + 1
    for (int k = 1; k <= 3; ++k) {
        const double total = (3 - k) * variance(r) + k * variance(r + 1);
        const double best = (3 - wider) * variance(r) + wider * variance(r + 1);
        if (std::abs(total - target) < std::abs(best - target)) {
            wider = k;
        }
    }
    return {
        {Box(wider >= 3 ? r + 1 : r), Box(wider >= 2 ? r + 1 : r), Box(wider >= 1 ? r + 1 : r)}};
}

// A plane of bytes: `rowBytes` used bytes in each of `height` rows, `stride` apart.
struct Plane {
    uint8_t* data;
    size_t rowBytes;
    int height;
    ptrdiff_t stride;
    uint8_t* row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
};

// Scratch memory kept between blurs, so that a frame's blurs allocate nothing.
struct Scratch {
    std::vector<uint8_t> plane[3];
    std::vector<uint8_t> small;
    std::vector<uint8_t> part;
    std::vector<uint8_t> zeros;
    std::vector<uint32_t> sums;
    std::vector<uint16_t> narrowSums;
    std::vector<uint16_t> mixed;
    std::vector<uint8_t> differs;
    std::vector<uint8_t> narrowed;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// One box pass down the columns, all columns at once: a running sum per byte of a row, so
// that every step reads and writes whole rows. `in` and `out` are different planes.
void boxColumnsWide(const Plane& in, const Plane& out, const Box& box) {
    Scratch& s = scratch();
    const int r = box.radius;
    const size_t n = in.rowBytes;
    s.sums.assign(n, 0);
    uint32_t* sums = s.sums.data();
    for (int y = 0; y <= r && y < in.height; ++y) {
        const uint8_t* src = in.row(y);
        for (size_t i = 0; i < n; ++i) {
            sums[i] += src[i];
        }
    }
    for (int y = 0; y < in.height; ++y) {
        uint8_t* dst = out.row(y);
        // Beyond the ends lies nothing.
        const uint8_t* leaving = y >= r ? in.row(y - r) : nullptr;
        const uint8_t* entering = y + r + 1 < in.height ? in.row(y + r + 1) : nullptr;
        for (size_t i = 0; i < n; ++i) {
            dst[i] = box.average(sums[i]);
            sums[i] += (entering ? entering[i] : 0) - (leaving ? leaving[i] : 0);
        }
    }
}

#if defined(__SSE2__)
// The same pass sixteen bytes a step, on 16-bit sums: a box under 64 pixels of radius sums
// 255s to less than 2^15. The average (sum * reciprocal + half) >> 23 is taken in 16-bit
// lanes with the reciprocal split at 2^16: with high part h and low part l it is
// (sum * h + ((sum * l) >> 16) + 64) >> 7, exactly (the low product's dropped bits and the
// rounding half never carry past the seventh bit), and no lane passes 2^16.
constexpr int kNarrowRadius = 64;

void boxColumnsNarrow(const Plane& in, const Plane& out, const Box& box) {
    Scratch& s = scratch();
    const int r = box.radius;
    const size_t n = in.rowBytes;
    s.narrowSums.assign((n + 15) / 16 * 16, 0);
    uint16_t* sums = s.narrowSums.data();
    for (int y = 0; y <= r && y < in.height; ++y) {
        const uint8_t* src = in.row(y);
        for (size_t i = 0; i < n; ++i) {
            sums[i] = static_cast<uint16_t>(sums[i] + src[i]);
        }
    }
    if (s.zeros.size() < n) {
        s.zeros.assign(n, 0);
    }
    const __m128i high = _mm_set1_epi16(static_cast<short>(box.reciprocal >> 16));
    const __m128i low = _mm_set1_epi16(static_cast<short>(box.reciprocal & 0xFFFF));
    const __m128i half = _mm_set1_epi16(64);
    const __m128i zero = _mm_setzero_si128();
    const auto average = [&](__m128i sum) {
        const __m128i scaled = _mm_add_epi16(_mm_mullo_epi16(sum, high), _mm_mulhi_epu16(sum, low));
        return _mm_srli_epi16(_mm_add_epi16(scaled, half), 7);
    };
    for (int y = 0; y < in.height; ++y) {
        uint8_t* dst = out.row(y);
        const uint8_t* leaving = y >= r ? in.row(y - r) : s.zeros.data();
        const uint8_t* entering = y + r + 1 < in.height ? in.row(y + r + 1) : s.zeros.data();
        size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            auto* at = reinterpret_cast<__m128i*>(sums + i);
            const __m128i first = _mm_loadu_si128(at), second = _mm_loadu_si128(at + 1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_packus_epi16(average(first), average(second)));
            const __m128i in16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + i));
            const __m128i out16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + i));
            _mm_storeu_si128(at, _mm_sub_epi16(_mm_add_epi16(first, _mm_unpacklo_epi8(in16, zero)),
                                               _mm_unpacklo_epi8(out16, zero)));
            _mm_storeu_si128(at + 1,
                             _mm_sub_epi16(_mm_add_epi16(second, _mm_unpackhi_epi8(in16, zero)),
                                           _mm_unpackhi_epi8(out16, zero)));
        }
        for (; i < n; ++i) {
            dst[i] = box.average(sums[i]);
            sums[i] = static_cast<uint16_t>(sums[i] + entering[i] - leaving[i]);
        }
    }
}
#endif

void boxColumns(const Plane& in, const Plane& out, const Box& box) {
#if defined(__SSE2__)
    if (box.radius < kNarrowRadius) {
        boxColumnsNarrow(in, out, box);
        return;
    }
#endif
    boxColumnsWide(in, out, box);
}

#if defined(__SSE2__)
// Sixteen rows of sixteen bytes turned on their side, in registers: each unpack stage pairs
// runs of twice the length.
void transposeBlock(const uint8_t* from, ptrdiff_t fromStride, uint8_t* to, ptrdiff_t toStride) {
    __m128i a[16], b[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * fromStride));
    }
    for (int k = 0; k < 8; ++k) { // pairs of rows, by column
        b[2 * k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
        b[2 * k + 1] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
    }
    for (int m = 0; m < 4; ++m) { // fours of rows, by column: a quarter of the columns each
        a[4 * m] = _mm_unpacklo_epi16(b[4 * m], b[4 * m + 2]);
        a[4 * m + 1] = _mm_unpackhi_epi16(b[4 * m], b[4 * m + 2]);
        a[4 * m + 2] = _mm_unpacklo_epi16(b[4 * m + 1], b[4 * m + 3]);
        a[4 * m + 3] = _mm_unpackhi_epi16(b[4 * m + 1], b[4 * m + 3]);
    }
    for (int g = 0; g < 16; g += 8) { // eights of rows: two columns each
        for (int q = 0; q < 4; ++q) {
            b[g + 2 * q] = _mm_unpacklo_epi32(a[g + q], a[g + 4 + q]);
            b[g + 2 * q + 1] = _mm_unpackhi_epi32(a[g + q], a[g + 4 + q]);
        }
    }
    for (int j = 0; j < 16; ++j) { // whole columns
        const __m128i column = j % 2 == 0 ? _mm_unpacklo_epi64(b[j / 2], b[8 + j / 2])
                                          : _mm_unpackhi_epi64(b[j / 2], b[8 + j / 2]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j * toStride), column);
    }
}

// Four rows of four pixels turned on their side.
void transposePixelBlock(const uint8_t* from, ptrdiff_t fromStride, uint8_t* to,
                         ptrdiff_t toStride) {
    __m128i r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * fromStride));
    }
    const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpackhi_epi32(r[0], r[1]);
    const __m128i t2 = _mm_unpacklo_epi32(r[2], r[3]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
    const __m128i columns[4] = {_mm_unpacklo_epi64(t0, t2), _mm_unpackhi_epi64(t0, t2),
                                _mm_unpacklo_epi64(t1, t3), _mm_unpackhi_epi64(t1, t3)};
    for (int j = 0; j < 4; ++j) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j * toStride), columns[j]);
    }
}
#endif

// The plane turned on its side: each row of `to` is a column of `from` (pixels of C bytes).
template <int C>
void transpose(const Plane& from, int width, const Plane& to) {
    constexpr int kBlock = C == 1 ? 16 : 4; // pixels a side of a block turned in registers
    int y0 = 0;
#if defined(__SSE2__)
    for (; y0 + kBlock <= from.height; y0 += kBlock) {
        int x0 = 0;
        for (; x0 + kBlock <= width; x0 += kBlock) {
            uint8_t* at = to.row(x0) + static_cast<size_t>(y0) * C;
            if constexpr (C == 1) {
                transposeBlock(from.row(y0) + x0, from.stride, at, to.stride);
            } else {
                transposePixelBlock(from.row(y0) + x0 * C, from.stride, at, to.stride);
            }
        }
        for (int y = y0; y < y0 + kBlock; ++y) { // the columns past the last whole block
            for (int x = x0; x < width; ++x) {
                std::memcpy(to.row(x) + static_cast<size_t>(y) * C, from.row(y) + x * C, C);
            }
        }
    }
#endif
    for (int y = y0; y < from.height; ++y) { // the rows past the last whole block
        for (int x = 0; x < width; ++x) {
            std::memcpy(to.row(x) + static_cast<size_t>(y) * C, from.row(y) + x * C, C);
        }
    }
}

// Three box passes down the columns of `p`, in place, through two scratch planes.
void threeColumnPasses(const Plane& p, const Boxes& boxes, std::vector<uint8_t>& first,
                       std::vector<uint8_t>& second) {
    const size_t bytes = p.rowBytes * static_cast<size_t>(p.height);
    first.resize(bytes);
    second.resize(bytes);
    const auto packed = [&](std::vector<uint8_t>& v) {
        return Plane{v.data(), p.rowBytes, p.height, static_cast<ptrdiff_t>(p.rowBytes)};
    };
    boxColumns(p, packed(first), boxes.pass[0]);
    boxColumns(packed(first), packed(second), boxes.pass[1]);
    boxColumns(packed(second), p, boxes.pass[2]);
}

// Three box passes along the rows, then three down the columns, in place. Along the rows, the
// plane is turned on its side and its columns passed, which takes whole rows a step.
template <int C>
void blurPlane(const Plane& p, int width, const Boxes& boxes) {
    Scratch& s = scratch();
    const size_t sideRow = static_cast<size_t>(p.height) * C;
    s.plane[0].resize(sideRow * static_cast<size_t>(width));
    const Plane side{s.plane[0].data(), sideRow, width, static_cast<ptrdiff_t>(sideRow)};
    transpose<C>(p, width, side);
    threeColumnPasses(side, boxes, s.plane[1], s.plane[2]);
    transpose<C>(side, p.height, p);
    threeColumnPasses(p, boxes, s.plane[1], s.plane[2]);
}

// Halves the plane in each direction, averaging each 2 x 2 block (edge blocks average what
// they hold).
template <int C>
Plane halve(const Plane& p, int width, std::vector<uint8_t>& storage) {
    const int w = (width + 1) / 2, h = (p.height + 1) / 2;
    storage.resize(static_cast<size_t>(w) * h * C);
    const Plane half{storage.data(), static_cast<size_t>(w) * C, h, static_cast<ptrdiff_t>(w) * C};
    const int pairs = width / 2; // blocks two pixels wide; an odd width ends with one
    for (int y = 0; y < h; ++y) {
        const uint8_t* a = p.row(2 * y);
        const uint8_t* b = p.row(std::min(2 * y + 1, p.height - 1));
        uint8_t* out = half.row(y);
        for (int i = 0; i < pairs * C; ++i) {
            const int x = i / C * 2 * C + i % C; // the block's first byte of this channel
            out[i] = static_cast<uint8_t>((a[x] + a[x + C] + b[x] + b[x + C] + 2) / 4);
        }
        for (int c = 0; c < (width % 2) * C; ++c) {
            const int x = (width - 1) * C + c;
            out[pairs * C + c] = static_cast<uint8_t>((a[x] + a[x] + b[x] + b[x] + 2) / 4);
        }
    }
    return half;
}

// Scales a halved plane back up to the full plane, bilinearly: each full pixel takes 3/4 of
// the nearest half pixel and 1/4 of the next, in each direction (the edges repeat). The
// weights part into rows and columns: 9 nn + 3 nf + 3 fn + ff = 3 (3 nn + fn) + (3 nf + ff),
// so each output row first mixes its two half rows.
template <int C>
void doubleInto(const Plane& half, int halfWidth, const Plane& p, int width) {
    std::vector<uint16_t>& mixed = scratch().mixed;
    mixed.resize(static_cast<size_t>(halfWidth) * C);
    const int n = halfWidth * C;
    for (int y = 0; y < p.height; ++y) {
        const int near = y / 2;
        const int far = std::clamp(y % 2 == 0 ? near - 1 : near + 1, 0, half.height - 1);
        const uint8_t* nearRow = half.row(near);
        const uint8_t* farRow = half.row(far);
        for (int i = 0; i < n; ++i) {
            mixed[static_cast<size_t>(i)] = static_cast<uint16_t>(3 * nearRow[i] + farRow[i]);
        }
        uint8_t* out = p.row(y);
        for (int x = 0; x < width; ++x) {
            const int nx = x / 2;
            const int fx = std::clamp(x % 2 == 0 ? nx - 1 : nx + 1, 0, halfWidth - 1);
            const uint16_t* nm = mixed.data() + nx * C;
            const uint16_t* fm = mixed.data() + fx * C;
            for (int c = 0; c < C; ++c) {
                out[x * C + c] = static_cast<uint8_t>((3 * nm[c] + fm[c] + 8) / 16);
            }
        }
    }
}

// Past this deviation (in pixels) a blur runs at half resolution: the result is smooth
// enough that the lost detail does not show, and it costs a quarter.
constexpr double kHalfResolutionSigma = 6;

// Whether a blur of a plane this large runs at half resolution.
bool blursAtHalf(int width, int height, double sigma) {
    return sigma > kHalfResolutionSigma && width >= 4 && height >= 4;
}

// `atHalf`: the whole image's choice, which a part of it follows.
template <int C>
void blurChannels(const Plane& p, int width, double sigma, bool atHalf) {
    if (!atHalf) {
        blurPlane<C>(p, width, boxesFor(sigma));
        return;
    }
    const Plane half = halve<C>(p, width, scratch().small);
    const int halfWidth = (width + 1) / 2;
    blurPlane<C>(half, halfWidth, boxesFor(sigma / 2));
    doubleInto<C>(half, halfWidth, p, width);
}

// A plane of alpha whose columns repeat in long runs (a bar, a rounded rectangle), narrowed for
// blurring. The blur reads `reach` columns each way, and inside a run it reads only the run's
// column, whatever the run's length: a run is cut to that column's `reach` neighbours on each
// side and one middle column, the narrowed plane blurred, and the middle column's blur spread
// over the run's middle again. Only where the blur reads nothing else, so the result is the
// same as the whole plane's, byte for byte.
class NarrowedRuns {
public:
    NarrowedRuns(const Plane& p, int width, int reach) : width_(width) {
        std::vector<uint8_t>& differs = scratch().differs;
        markDifferingColumns(p, width, differs);
        // A column lies inside a run when the 2 reach + 1 columns around it are all its own.
        // The last column up to x + reach that differs from its left (the first differs from
        // the nothing past the plane's edge)
        int lastDiffering = 0;
        for (int k = 1; k < reach && k < width; ++k) {
            lastDiffering = differs[static_cast<size_t>(k)] ? k : lastDiffering;
        }
        for (int x = 0; x < width; ++x) {
            const int ahead = x + reach;
            if (ahead < width && differs[static_cast<size_t>(ahead)]) {
                lastDiffering = ahead;
            }
            const bool inside = ahead < width && lastDiffering <= x - reach;
            Segment* last = segments_.empty() ? nullptr : &segments_.back();
            if (last && last->end == x && last->middle == inside) {
                ++last->end; // a middle spreads one narrowed column; others copy theirs
                narrowWidth_ += inside ? 0 : 1;
            } else {
                segments_.push_back({x, x + 1, narrowWidth_, inside});
                ++narrowWidth_;
            }
        }
    }

    int narrowWidth() const { return narrowWidth_; }
    // Whether narrowing saves more than the copies it costs.
    bool worthIt() const { return 3 * narrowWidth_ < 2 * width_; }

    // The plane's kept columns, packed into `out` (narrowWidth() bytes a row).
    void narrow(const Plane& p, uint8_t* out) const {
        for (int y = 0; y < p.height; ++y) {
            const uint8_t* row = p.row(y);
            uint8_t* to = out + static_cast<size_t>(y) * narrowWidth_;
            for (const Segment& s : segments_) {
                const size_t n = s.middle ? 1 : static_cast<size_t>(s.end - s.first);
                std::memcpy(to + s.narrowed, row + s.first, n);
            }
        }
    }

    // Row y of the whole plane's blur in columns [x0, x1), from the narrowed plane's blur.
    void widen(const uint8_t* narrowed, int y, int x0, int x1, uint8_t* out) const {
        const uint8_t* row = narrowed + static_cast<size_t>(y) * narrowWidth_;
        for (const Segment& s : segments_) {
            const int from = std::max(s.first, x0), to = std::min(s.end, x1);
            if (from >= to) {
                continue;
            }
            const size_t n = static_cast<size_t>(to - from);
            if (s.middle) {
                std::memset(out + (from - x0), row[s.narrowed], n);
            } else {
                std::memcpy(out + (from - x0), row + s.narrowed + (from - s.first), n);
            }
        }
    }

private:
    // Columns [first, end) of the plane, at `narrowed` in the narrowed plane: each its own
    // column there, or all the one column of a run's middle.
    struct Segment {
        int first;
        int end;
        int narrowed;
        bool middle;
    };

    // differs[x]: nonzero where column x is not column x - 1.
    static void markDifferingColumns(const Plane& p, int width, std::vector<uint8_t>& differs) {
        differs.assign(static_cast<size_t>(width), 0);
        for (int y = 0; y < p.height; ++y) {
            const uint8_t* row = p.row(y);
            int x = 1;
#if defined(__SSE2__)
            for (; x + 16 <= width; x += 16) {
                auto* at = reinterpret_cast<__m128i*>(differs.data() + x);
                const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1));
                _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), _mm_xor_si128(here, left)));
            }
#endif
            for (; x < width; ++x) {
                differs[static_cast<size_t>(x)] |= row[x] ^ row[x - 1];
            }
        }
    }

    int width_;
    int narrowWidth_ = 0;
    std::vector<Segment> segments_;
};

// Blurs a plane of alpha (not at half resolution) through its narrowed columns, writing the
// result's columns [x0, x1) into the rows of `out` from their first byte; false, with nothing
// written, when its columns do not run long enough to pay for it.
bool blurNarrowed(const Plane& p, int width, double sigma, const Plane& out, int x0, int x1) {
    const Boxes boxes = boxesFor(sigma);
    const NarrowedRuns runs(p, width, reachOf(boxes));
    if (!runs.worthIt()) {
        return false;
    }
    std::vector<uint8_t>& narrowed = scratch().narrowed;
    const int narrowWidth = runs.narrowWidth();
    narrowed.resize(static_cast<size_t>(narrowWidth) * p.height);
    runs.narrow(p, narrowed.data());
    blurPlane<1>(Plane{narrowed.data(), static_cast<size_t>(narrowWidth), p.height, narrowWidth},
                 narrowWidth, boxes);
    for (int y = 0; y < p.height; ++y) {
        runs.widen(narrowed.data(), y, x0, x1, out.row(y));
    }
    return true;
}

// The pixels of an image surface, flushed for reading and writing.
struct Pixels {
    unsigned char* data;
    int width;
    int height;
    int stride;

    // Offsets in 64 bits: a tall picture's last rows lie past what an int can count.
    unsigned char* row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }

    explicit Pixels(cairo_surface_t* surface)
        : data((cairo_surface_flush(surface), cairo_image_surface_get_data(surface))),
          width(cairo_image_surface_get_width(surface)),
          height(cairo_image_surface_get_height(surface)),
          stride(cairo_image_surface_get_stride(surface)) {}
};

// A colour adjustment as tables of what each stored 8-bit value contributes. On straight
// colours x (premultiplied value over alpha) the adjustment is affine, y = M x + t: multiply
// and contrast scale each channel, brightness and contrast add to it, saturation mixes the
// channels with their luminance. Written on premultiplied values C = A x, the result is
// M C + t A, clamped to [0, A] (the straight result to [0, 1]) and scaled to the new alpha: no
// division, and every product read from a table.
class AdjustmentTables {
public:
    explicit AdjustmentTables(const ColorAdjustment& a) {
        const double multiply[3] = {a.multiply.red, a.multiply.green, a.multiply.blue};
        constexpr double luma[3] = {0.2126, 0.7152, 0.0722};
        const double offset = (a.brightness - 0.5) * a.contrast + 0.5;
        diagonal_ = a.saturation == 1;
        for (int c = 0; c < 3; ++c) {
            double rowSum = 0;
            for (int j = 0; j < 3; ++j) {
                const double mix = (c == j ? a.saturation : 0) + (1 - a.saturation) * luma[j];
                rowSum += mix;
                const double m = mix * a.contrast * multiply[j];
                for (int v = 0; v < 256; ++v) {
                    term_[c][j][v] = m * v;
                }
            }
            for (int v = 0; v < 256; ++v) {
                alphaTerm_[c][v] = offset * rowSum * v;
            }
        }
        // The new alpha over the old, bounded so that the new alpha stays within [0, 255].
        factor_[0] = 0;
        for (int v = 1; v < 256; ++v) {
            factor_[v] = std::clamp(a.multiply.alpha, 0.0, 255.0 / v);
        }
    }

    // A stored pixel with some alpha, adjusted.
    uint32_t operator()(uint32_t v) const {
        const uint32_t alpha = v >> 24;
        const uint32_t in[3] = {(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
        const double factor = factor_[alpha];
        uint32_t out = whole(alpha * factor) << 24;
        for (int c = 0; c < 3; ++c) {
            double sum = alphaTerm_[c][alpha];
            if (diagonal_) {
                sum += term_[c][c][in[c]];
            } else {
                sum += term_[c][0][in[0]] + term_[c][1][in[1]] + term_[c][2][in[2]];
            }
            out |= whole(std::clamp(sum, 0.0, static_cast<double>(alpha)) * factor) << (16 - 8 * c);
        }
        return out;
    }

private:
    // Rounded to the nearest whole number, halves to the even one: a half comes out of exact
    // sums only (a half-grey multiplied by 2), and goes neither way by preference.
    static uint32_t whole(double v) { return static_cast<uint32_t>(std::nearbyint(v)); }

    double term_[3][3][256];
    double alphaTerm_[3][256];
    double factor_[256];
    bool diagonal_ = true;
};

} // namespace

void adjustColors(cairo_surface_t* surface, const ColorAdjustment& a) {
    if (a.isIdentity() || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    const Pixels pixels(surface);
    const AdjustmentTables tables(a);
    for (int y = 0; y < pixels.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels.row(y));
        uint32_t last = 0, lastOut = 0; // runs of one colour take one lookup
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t v = row[x];
            if (v >> 24 == 0) {
                continue;
            }
            if (v != last) {
                last = v;
                lastOut = tables(v);
            }
            row[x] = lastOut;
        }
    }
    cairo_surface_mark_dirty(surface);
}

void blur(cairo_surface_t* surface, double sigma) {
    if (sigma <= 0.25 || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    const Pixels pixels(surface);
    if (!pixels.data || pixels.width <= 0 || pixels.height <= 0) {
        return;
    }
    const bool alphaOnly = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8;
    const int channels = alphaOnly ? 1 : 4;
    const Plane plane{pixels.data, static_cast<size_t>(pixels.width) * channels, pixels.height,
                      pixels.stride};
    const bool atHalf = blursAtHalf(pixels.width, pixels.height, sigma);
    if (alphaOnly) {
        if (atHalf || !blurNarrowed(plane, pixels.width, sigma, plane, 0, pixels.width)) {
            blurChannels<1>(plane, pixels.width, sigma, atHalf);
        }
    } else {
        blurChannels<4>(plane, pixels.width, sigma, atHalf);
    }
    cairo_surface_mark_dirty(surface);
}

int blurReach(double sigma) {
    if (sigma <= 0.25) {
        return 0;
    }
    if (sigma <= kHalfResolutionSigma) {
        return reachOf(boxesFor(sigma));
    }
    // Halving pairs columns, the blur spreads at half resolution, and doubling reads the next
    // half pixel: a little past twice the half blur's reach.
    return 2 * reachOf(boxesFor(sigma / 2)) + 4;
}

void blurAlphaColumns(const uint8_t* source, cairo_surface_t* target, int x0, int x1,
                      double sigma) {
    const Pixels pixels(target);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, pixels.width);
    if (!pixels.data || x0 >= x1 || pixels.height <= 0) {
        return;
    }
    // The columns the result there depends on, from an even one: halving pairs columns as
    // the whole image's blur does. Past the part's own ends its blur sees nothing; that only
    // reaches the columns read for them, not those written.
    const int reach = blurReach(sigma);
    const int from = std::max(0, x0 - reach) / 2 * 2;
    const int to = std::min(pixels.width, x1 + reach);
    const size_t partWidth = static_cast<size_t>(to - from);
    std::vector<uint8_t>& part = scratch().part;
    part.resize(partWidth * static_cast<size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        std::memcpy(part.data() + y * partWidth,
                    source + static_cast<size_t>(y) * pixels.width + from, partWidth);
    }
    const Plane plane{part.data(), partWidth, pixels.height, static_cast<ptrdiff_t>(partWidth)};
    const bool atHalf = blursAtHalf(pixels.width, pixels.height, sigma);
    const Plane written{pixels.data + x0, static_cast<size_t>(x1 - x0), pixels.height,
                        pixels.stride};
    if (sigma > 0.25 && !atHalf &&
        blurNarrowed(plane, static_cast<int>(partWidth), sigma, written, x0 - from, x1 - from)) {
        cairo_surface_mark_dirty(target);
        return;
    }
    if (sigma > 0.25) {
        blurChannels<1>(plane, static_cast<int>(partWidth), sigma, atHalf);
    }
    for (int y = 0; y < pixels.height; ++y) {
        std::memcpy(pixels.row(y) + x0, part.data() + y * partWidth + (x0 - from),
                    static_cast<size_t>(x1 - x0));
    }
    cairo_surface_mark_dirty(target);
}

} // namespace platform::render
